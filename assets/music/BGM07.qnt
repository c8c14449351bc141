# BGM07: the house and the ending. F major, slow: 120 ms units, one a
# sixteenth, so a quarter lasts 480 ms. Chords F Dm Bb C: a music-box
# arpeggio and a walking bass under a sixteen-bar song, brushed drums.
unit 120

# Soft kick and brush, two bars.
channel 0 noise gain 9 pan 50 send 25
  90hz:1 r:3 2000hz:1 r:3 90hz:1 r:1 9000hz:1 r:1 2000hz:1 r:3
  90hz:1 r:3 2000hz:1 r:3 90hz:1 r:3 2000hz:1 r:3

# The song, sixteen bars.
channel 1 square gain 16 pan 46 send 40
  A4:6 G4:2 F4:4 C5:4        D5:8 C5:4 A4:4        # F  Dm
  Bb4:6 A4:2 G4:4 F4:4       G4:12 r:4             # Bb C
  A4:6 G4:2 F4:4 A4:4        D5:6 E5:2 F5:4 D5:4   # F  Dm
  C5:6 Bb4:2 A4:4 G4:4       F4:12 r:4             # Bb C
  C5:4 F5:4 E5:4 C5:4        D5:6 C5:2 A4:8        # F  Dm
  Bb4:4 D5:4 C5:4 Bb4:4      A4:4 G4:4 E4:4 C4:4   # Bb C
  A4:6 G4:2 F4:4 C5:4        D5:6 E5:2 F5:6 E5:2   # F  Dm
  D5:4 C5:4 Bb4:4 G4:4       G4:8 E4:4 r:4         # Bb C

# Walking bass in eighths, four bars.
channel 2 square12 gain 22 pan 54 send 0
  len 2
  F2 C3 F3 C3 F2 C3 A2 C3
  D2 A2 D3 A2 D2 A2 F2 A2
  Bb1 F2 Bb2 F2 Bb1 F2 D2 F2
  C2 G2 C3 G2 C2 G2 E2 G2

# Music-box arpeggio in sixteenths, four bars.
channel 3 square25 gain 7 pan 34 send 45
  len 1
  [ F4 A4 C5 A4 ]x4
  [ D4 F4 A4 F4 ]x4
  [ D4 F4 Bb4 F4 ]x4
  [ E4 G4 C5 G4 ]x4
