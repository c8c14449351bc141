# BGM04: the seventh and fastest level, also heard while the intro waits.
# B minor, 200 beats a minute: a sixteenth is 3 units of 25 ms, a bar 48.
# Chords Bm G A F#: a stepped-triangle bass, a square lead with a quarter
# square holding the chords under it, eighth arpeggios and stabs.
unit 25

# Kick and snare, one bar.
channel 0 noise gain 14 pan 50 send 5
  100hz:2 r:4 100hz:2 r:4 2800hz:2 r:7 100hz:2 r:1
  100hz:2 r:4 100hz:2 r:4 2800hz:2 r:4 2800hz:2 r:1 2800hz:2 r:1

# Bass in eighths, four bars.
channel 1 stepped gain 34 pan 50 send 0
  len 6
  B1 B2 B1 B2 F#2 B2 B1 A1
  G1 G2 G1 G2 D2 G2 G1 F#1
  A1 A2 A1 A2 E2 A2 A1 G#1
  F#1 F#2 F#1 F#2 C#2 F#2 F#1 A#1

# Lead, eight bars.
channel 2 square gain 15 pan 46 send 30
  F#5:6 D5:6 B4:6 D5:6 F#5:6 G5:3 F#5:3 E5:6 D5:6 # Bm
  D5:6 B4:6 G4:6 B4:6 D5:6 C#5:3 D5:3 E5:6 F#5:6 # G
  E5:6 C#5:6 A4:6 C#5:6 E5:9 r:3 F#5:6 E5:6     # A
  C#5:12 r:6 A#4:6 F#4:6 A#4:6 C#5:6 E5:6        # F#7
  B5:12 A5:6 F#5:6 D5:6 F#5:6 B5:6 C#6:6          # Bm
  D6:12 B5:6 G5:6 D5:6 G5:6 B5:6 D6:6             # G
  C#6:12 A5:6 E5:6 C#5:6 E5:6 A5:6 C#6:6          # A
  A#5:6 C#6:6 A#5:6 F#5:6 C#5:6 F#5:6 A#5:6 C#6:6 # F#

# The chords held in halves under the lead, four bars.
channel 3 square25 gain 8 pan 36 send 30
  D4:24 F#4:24  B3:24 D4:24  C#4:24 E4:24  A#3:24 C#4:24

# Arpeggio in eighths, four bars.
channel 4 square12 gain 8 pan 70 send 40
  len 6
  B3 D4 F#4 D4 B4 F#4 D4 F#4
  G3 B3 D4 B3 G4 D4 B3 D4
  A3 C#4 E4 C#4 A4 E4 C#4 E4
  F#3 A#3 C#4 A#3 F#4 C#4 A#3 C#4

# Hats on the eighths, one bar.
channel 5 noise gain 6 pan 60 send 0
  [ 14000hz:1 r:5 ]x8

# Stabs on two and four, four bars.
channel 6 square gain 7 pan 62 send 45
  [ r:12 B4:6 r:6 ]x2  [ r:12 G4:6 r:6 ]x2  [ r:12 A4:6 r:6 ]x2  [ r:12 F#4:6 r:6 ]x2
