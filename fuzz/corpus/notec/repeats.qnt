unit 25
channel 0 saw gain 60 pan 30 send 20
  A4:4 C4:4 F#3:2 Bb5:1
  800hz:3 r:5 rest:6 -:7
channel 2 7
  len 10
  [ A3 [ E5:1 ]x2 ]x2 tail 1
