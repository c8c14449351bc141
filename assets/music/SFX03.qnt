# SFX03: the menu's confirm, a longer octave jump on a quarter square.
unit 30
channel 0 square25 gain 100 pan 50
  800hz:2 1600hz:4 r:8
