# BGM03: the fifth level. G minor, 143 beats a minute: a sixteenth is 3
# units of 35 ms, a bar 48. Chords Gm Eb F D: a saw lead over a triangle
# bass, sixteenth arpeggios, off-beat stabs and hats in sixteenths.
unit 35

# Kick and snare, one bar.
channel 0 noise gain 14 pan 50 send 5
  100hz:2 r:7 100hz:2 r:1 2700hz:2 r:10
  100hz:2 r:4 100hz:2 r:4 2700hz:2 r:7 2700hz:2 r:1

# Arpeggio in sixteenths, four bars.
channel 1 square12 gain 8 pan 30 send 30
  len 3
  [ G4 Bb4 D5 Bb4 ]x4
  [ Eb4 G4 Bb4 G4 ]x4
  [ F4 A4 C5 A4 ]x4
  [ D4 F#4 A4 F#4 ]x4

# Holds no notes: only its terminator.
channel 2 square25 gain 4 pan 50 send 20

# Off-beat stabs, four bars.
channel 3 square25 gain 8 pan 70 send 35
  [ r:6 Bb4:3 r:3 ]x4
  [ r:6 G4:3 r:3 ]x4
  [ r:6 A4:3 r:3 ]x4
  [ r:6 F#4:3 r:3 ]x4

# Hats in sixteenths, accented on the beat, one bar.
channel 4 noise gain 6 pan 58 send 0
  [ 14000hz:1 r:2 9000hz:1 r:2 ]x8

# Lead, eight bars.
channel 5 saw gain 20 pan 46 send 30
  G4:6 Bb4:6 D5:12 C5:6 Bb4:6 A4:6 Bb4:6          # Gm
  G4:12 r:6 Eb5:6 D5:6 C5:6 Bb4:6 G4:6            # Eb
  A4:6 C5:6 F5:12 Eb5:6 D5:6 C5:12               # F
  D5:18 r:6 F#4:6 A4:6 C5:6 A4:6                  # D
  D5:6 G5:6 Bb5:12 A5:6 G5:6 F#5:3 G5:3 D5:6      # Gm
  Eb5:12 G5:6 Eb5:6 Bb4:12 r:6 Bb4:3 C5:3         # Eb
  D5:6 F5:6 A5:12 G5:6 F5:6 Eb5:6 D5:6            # F
  F#5:12 A5:6 F#5:6 D5:12 C5:3 Bb4:3 A4:6         # D

# Bass in eighths, four bars.
channel 6 triangle gain 36 pan 50 send 0
  len 6
  G2 G3 G2 G3 D3 G3 G2 F2
  Eb2 Eb3 Eb2 Eb3 Bb2 Eb3 Eb2 D2
  F2 F3 F2 F3 C3 F3 F2 E2
  D2 D3 D2 D3 A2 D3 D2 F#2

# A high held third over each chord, four bars.
channel 7 triangle gain 10 pan 62 send 45
  Bb4:24 D5:24  G4:24 Bb4:24  A4:24 C5:24  F#4:24 A4:24
