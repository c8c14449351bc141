# SFX00: a two-tone chime, E6 then B5, on a half square.
unit 45
channel 0 square gain 100 pan 50
  1319hz:2 988hz:12 r:64
