# BGM05: the figure sinking. One stepped triangle in E minor, 18 ms units:
# a sequence of falling fourths that steps down and settles on a low E.
unit 18

channel 0 stepped gain 42 pan 50 send 30
  len 16
  E5 B4  D5 A4  C5 G4  B4 F#4  A4 E4  G4 D4     # falling pairs
  F#4:24 E4:8 D#4:32 E4:48 r:16                 # a sigh on the way down
  G3 F#3 D#3 E3:96 B2:32 r:64                   # down to the bottom
