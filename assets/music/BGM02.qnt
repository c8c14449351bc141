# BGM02: the sixth level. C minor, 167 beats a minute: units of 3 ms, a
# sixteenth 30 units, a bar 480. Chords Cm Ab Bb G: a pulsing sine sub-bass,
# three saws holding the chords in quarter pulses, a square lead and a
# square arpeggio over busy sixteenth-note drums.
unit 3

# Sub-bass in eighths, four bars.
channel 0 sine gain 45 pan 50 send 0
  [ C2:50 r:10 ]x6 C3:50 r:10 C2:50 r:10
  [ Ab1:50 r:10 ]x6 Ab2:50 r:10 Ab1:50 r:10
  [ Bb1:50 r:10 ]x6 Bb2:50 r:10 Bb1:50 r:10
  [ G1:50 r:10 ]x6 G2:50 r:10 B1:50 r:10

# Chords, one saw a voice, in quarter pulses, four bars each.
channel 1 saw gain 8 pan 30 send 30
  [ G3:100 r:20 ]x4  [ Ab3:100 r:20 ]x4  [ F3:100 r:20 ]x4  [ G3:100 r:20 ]x4
channel 2 saw gain 8 pan 50 send 30
  [ C4:100 r:20 ]x4  [ C4:100 r:20 ]x4   [ Bb3:100 r:20 ]x4 [ B3:100 r:20 ]x4
channel 3 saw gain 8 pan 70 send 30
  [ Eb4:100 r:20 ]x4 [ Eb4:100 r:20 ]x4  [ D4:100 r:20 ]x4  [ D4:100 r:20 ]x4

# Drums, sixteen steps of one bar: kick, hats, snare.
channel 4 noise gain 14 pan 50 send 6
  90hz:12 r:18     15000hz:4 r:26  15000hz:4 r:26  15000hz:4 r:26
  3000hz:14 r:16   15000hz:4 r:26  15000hz:4 r:26  90hz:12 r:18
  90hz:12 r:18     15000hz:4 r:26  90hz:12 r:18    15000hz:4 r:26
  3000hz:14 r:16   15000hz:4 r:26  3000hz:14 r:16  15000hz:4 r:26

# Lead, eight bars.
channel 5 square gain 14 pan 44 send 28
  G4:60 C5:60 Eb5:90 r:30 D5:60 C5:60 G4:90 r:30              # Cm
  Ab4:90 r:30 C5:60 Eb5:60 F5:60 Eb5:60 C5:90 r:30           # Ab
  D5:150 r:30 Bb4:60 F5:90 r:30 Eb5:60 D5:60                  # Bb
  B4:90 r:30 D5:60 G5:60 F5:60 Eb5:60 D5:60 B4:60             # G
  C6:90 r:30 G5:60 Eb5:60 G5:60 C6:60 D6:60 Eb6:30 D6:30       # Cm
  C6:150 r:30 Ab5:60 Eb5:90 r:30 F5:60 Ab5:60                 # Ab
  Bb5:90 r:30 F5:60 D5:60 Bb4:60 D5:60 F5:60 Ab5:60       # Bb
  G5:150 r:30 F5:30 Eb5:30 D5:60 B4:60 G4:90 r:30              # G

# Arpeggio in sixteenths, four bars.
channel 6 square gain 5 pan 72 send 40
  len 30
  [ C5 G4 Eb4 G4 ]x4
  [ C5 Ab4 Eb4 Ab4 ]x4
  [ D5 Bb4 F4 Bb4 ]x4
  [ D5 B4 G4 B4 ]x4
