# BGM09: the first level. A falling sine sweep like a drop, a low pulse of
# 110 Hz on the half beat, and a thin, echoed three-note figure.
unit 3

channel 0 sine gain 60 pan 50 send 0
  # falling sweep then a long rest: 160 units, 0.48 s
  10000hz:1 6000hz:1 2000hz:1 1000hz:1
  800hz:2 600hz:2 500hz:2 400hz:2 300hz:2 200hz:2 150hz:2 100hz:2
  88hz:8 77hz:12 66hz:16 55hz:24
  r:80

channel 1 sine gain 50 pan 50 send 0
  # low pulse: 320 units, 0.96 s
  r:80 110hz:80 r:80 110hz:80

channel 2 sine gain 10 pan 50 send 50
  # 640 units, 1.92 s, sent to the echo
  len 40
  [ 880hz 987hz 1046hz ]x5 440hz
