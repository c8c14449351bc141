# SFX02: a short up-blip, an octave jump on a half square.
unit 30
channel 0 square gain 100 pan 50
  800hz:1 1600hz:1
