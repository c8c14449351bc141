# BGM06: the title. D major, 125 beats a minute: units of 4 ms, a sixteenth
# 30 units, a bar 480. All sixteen channels over the chords D Bm G A: a
# triangle bass and a stepped-triangle pulse an octave below it, drums,
# nine saws (three holding the chords, two arpeggios, the tune an octave
# down, its harmony a third below, a counter-melody, a high shimmer), the
# tune itself on a square, and bright arpeggios, plucks and bells.
unit 4

# Bass in eighths, four bars.
channel 0 triangle gain 30 pan 50 send 0
  len 60
  D2 D3 D2 D3 A2 D3 D2 C#3    # D
  B1 B2 B1 B2 F#2 B2 B1 A1    # Bm
  G1 G2 G1 G2 D2 G2 G1 F#1    # G
  A1 A2 A1 A2 E2 A2 A1 C#2    # A

# A stepped-triangle pulse on the quarters, an octave below, four bars.
channel 1 stepped gain 12 pan 50 send 0
  [ D1:100 r:20 ]x4  [ B0:100 r:20 ]x4  [ G0:100 r:20 ]x4  [ A0:100 r:20 ]x4

# Drums, sixteen steps of one bar: kick, hats, snare, a fill at the end.
channel 2 noise gain 11 pan 50 send 8
  90hz:14 r:16    15000hz:4 r:26  12000hz:6 r:24   15000hz:4 r:26
  3000hz:16 r:14  15000hz:4 r:26  90hz:14 r:16     15000hz:4 r:26
  90hz:14 r:16    15000hz:4 r:26  90hz:14 r:16     15000hz:4 r:26
  3000hz:16 r:14  15000hz:4 r:26  3000hz:10 r:20   3000hz:10 r:20

# Three saws holding the chords, four bars each.
channel 3 saw gain 5 pan 30 send 35
  F#3:180 F#3:180 F#3:100 r:20  F#3:180 F#3:180 F#3:100 r:20  G3:180 G3:180 G3:100 r:20  A3:180 A3:180 A3:100 r:20
channel 4 saw gain 5 pan 50 send 35
  A3:180 A3:180 A3:100 r:20  B3:180 B3:180 B3:100 r:20  B3:180 B3:180 B3:100 r:20  C#4:180 C#4:180 C#4:100 r:20
channel 5 saw gain 5 pan 70 send 35
  D4:180 D4:180 D4:100 r:20  D4:180 D4:180 D4:100 r:20  D4:180 D4:180 D4:100 r:20  E4:180 E4:180 E4:100 r:20

# Arpeggios in sixteenths, eight bars: rising on the left, falling on the
# right, the second half in a higher inversion.
channel 6 saw gain 5 pan 20 send 30
  len 30
  [ D4 F#4 A4 F#4 ]x4  [ B3 D4 F#4 D4 ]x4  [ G3 B3 D4 B3 ]x4  [ A3 C#4 E4 C#4 ]x4
  [ F#4 A4 D5 A4 ]x4  [ D4 F#4 B4 F#4 ]x4  [ B3 D4 G4 D4 ]x4  [ C#4 E4 A4 E4 ]x4
channel 7 saw gain 5 pan 80 send 30
  len 30
  [ A4 F#4 D4 F#4 ]x4  [ F#4 D4 B3 D4 ]x4  [ D4 B3 G3 B3 ]x4  [ E4 C#4 A3 C#4 ]x4
  [ D5 A4 F#4 A4 ]x4  [ B4 F#4 D4 F#4 ]x4  [ G4 D4 B3 D4 ]x4  [ A4 E4 C#4 E4 ]x4

# The tune an octave down, sixteen bars.
channel 8 saw gain 6 pan 42 send 25
  F#4:120 A4:60 F#4:60 E4:60 D4:60 E4:60 F#4:60
  D4:120 B3:60 D4:60 F#4:120 E4:60 D4:60
  B3:60 D4:60 G4:120 F#4:60 E4:60 D4:60 B3:60
  C#4:180 D4:30 C#4:30 A3:120 r:120
  F#4:120 A4:60 D5:60 C#5:60 A4:60 F#4:60 A4:60
  B4:120 F#4:60 D4:60 B3:60 D4:60 F#4:60 B4:60
  A4:60 G4:60 F#4:60 E4:60 D4:60 E4:60 F#4:60 G4:60
  A4:180 G4:30 F#4:30 E4:120 r:120
  D5:60 C#5:60 A4:60 F#4:60 A4:120 F#4:60 D4:60
  D4:60 F#4:60 B4:120 A4:60 F#4:60 D4:60 F#4:60
  G4:60 B4:60 D5:120 B4:60 G4:60 D4:60 G4:60
  E4:60 A4:60 C#5:120 E5:180 r:60
  F#4:120 A4:60 F#4:60 E4:60 D4:60 E4:60 F#4:60
  D4:120 B3:60 D4:60 F#4:120 B4:60 A4:60
  G4:60 F#4:60 E4:60 D4:60 B3:60 D4:60 G4:60 B4:60
  A4:120 G4:60 E4:60 C#4:60 E4:60 A3:120

# Its harmony a third below, sixteen bars.
channel 9 saw gain 5 pan 58 send 30
  D5:120 F#5:60 D5:60 C#5:60 B4:60 C#5:60 D5:60
  B4:120 G4:60 B4:60 D5:120 C#5:60 B4:60
  G4:60 B4:60 E5:120 D5:60 C#5:60 B4:60 G4:60
  A4:180 B4:30 A4:30 F#4:120 r:120
  D5:120 F#5:60 B5:60 A5:60 F#5:60 D5:60 F#5:60
  G5:120 D5:60 B4:60 G4:60 B4:60 D5:60 G5:60
  F#5:60 E5:60 D5:60 C#5:60 B4:60 C#5:60 D5:60 E5:60
  F#5:180 E5:30 D5:30 C#5:120 r:120
  B5:60 A5:60 F#5:60 D5:60 F#5:120 D5:60 B4:60
  B4:60 D5:60 G5:120 F#5:60 D5:60 B4:60 D5:60
  E5:60 G5:60 B5:120 G5:60 E5:60 B4:60 E5:60
  C#5:60 F#5:60 A5:120 C#6:180 r:60
  D5:120 F#5:60 D5:60 C#5:60 B4:60 C#5:60 D5:60
  B4:120 G4:60 B4:60 D5:120 G5:60 F#5:60
  E5:60 D5:60 C#5:60 B4:60 G4:60 B4:60 E5:60 G5:60
  F#5:120 E5:60 C#5:60 A4:60 C#5:60 F#4:120

# Counter-melody, sixteen bars.
channel 10 saw gain 6 pan 36 send 30
  A4:120 A4:120 F#4:120 D4:120   F#4:120 F#4:120 D4:120 B3:120
  B3:120 B3:120 D4:120 G4:120   A4:120 A4:120 E4:120 E4:120
  A4:120 D5:120 C#5:120 A4:120   B4:120 B4:120 A4:120 F#4:120
  G4:120 B4:120 D5:120 B4:120   C#5:120 C#5:120 A4:120 E4:60 G4:60
  F#4:120 F#4:120 A4:120 A4:120   F#4:120 D4:120 F#4:120 B4:120
  G4:120 G4:120 B4:120 B4:120   A4:120 C#5:120 E5:120 E5:120
  D5:120 D5:120 A4:120 A4:120   B4:120 B4:120 F#4:120 F#4:120
  G4:120 A4:120 B4:120 D5:120   C#5:120 C#5:120 E4:120 A4:120

# A high shimmer, the top of each chord, four bars.
channel 11 saw gain 5 pan 64 send 60
  A5:180 A5:180 A5:120  F#5:180 F#5:180 F#5:120  B5:180 B5:180 B5:120  A5:180 A5:180 A5:120

# The tune, sixteen bars.
channel 12 square gain 11 pan 50 send 30
  F#5:120 A5:60 F#5:60 E5:60 D5:60 E5:60 F#5:60    # D
  D5:120 B4:60 D5:60 F#5:120 E5:60 D5:60    # Bm
  B4:60 D5:60 G5:120 F#5:60 E5:60 D5:60 B4:60    # G
  C#5:180 D5:30 C#5:30 A4:120 r:120    # A
  F#5:120 A5:60 D6:60 C#6:60 A5:60 F#5:60 A5:60    # D
  B5:120 F#5:60 D5:60 B4:60 D5:60 F#5:60 B5:60    # Bm
  A5:60 G5:60 F#5:60 E5:60 D5:60 E5:60 F#5:60 G5:60    # G
  A5:180 G5:30 F#5:30 E5:120 r:120    # A
  D6:60 C#6:60 A5:60 F#5:60 A5:120 F#5:60 D5:60    # D
  D5:60 F#5:60 B5:120 A5:60 F#5:60 D5:60 F#5:60    # Bm
  G5:60 B5:60 D6:120 B5:60 G5:60 D5:60 G5:60    # G
  E5:60 A5:60 C#6:120 E6:180 r:60    # A
  F#5:120 A5:60 F#5:60 E5:60 D5:60 E5:60 F#5:60    # D
  D5:120 B4:60 D5:60 F#5:120 B5:60 A5:60    # Bm
  G5:60 F#5:60 E5:60 D5:60 B4:60 D5:60 G5:60 B5:60    # G
  A5:120 G5:60 E5:60 C#5:60 E5:60 A4:120    # A

# Bright arpeggio in eighths, four bars.
channel 13 square25 gain 5 pan 26 send 40
  len 60
  D5 A5 F#5 A5 D6 A5 F#5 A5
  B4 F#5 D5 F#5 B5 F#5 D5 F#5
  G4 D5 B4 D5 G5 D5 B4 D5
  A4 E5 C#5 E5 A5 E5 C#5 E5

# Off-beat plucks, four bars.
channel 14 square12 gain 5 pan 74 send 45
  [ r:60 D5:30 r:30 ]x4  [ r:60 B4:30 r:30 ]x4  [ r:60 G4:30 r:30 ]x4  [ r:60 A4:30 r:30 ]x4

# Bells, eight bars.
channel 15 square12 gain 5 pan 60 send 70
  r:120 r:120 D6:60 r:180   r:120 F#6:60 r:120 r:180
  r:120 r:120 D6:60 r:60 B5:60 r:60   r:120 r:120 E6:60 r:60 C#6:60 r:60
  r:120 r:120 A6:60 r:180   r:120 F#6:60 r:120 r:180
  r:120 r:120 G6:60 r:60 D6:60 r:60   r:120 r:120 C#6:60 r:180
