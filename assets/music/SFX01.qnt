# SFX01: a crash. Noise swept from very bright down to a low rumble.
unit 30
channel 0 noise gain 100 pan 50
  400hz:1 40000hz:1 10000hz:1 5000hz:1 1000hz:1 500hz:1 250hz:1
  100hz:2 20hz:8 r:16
