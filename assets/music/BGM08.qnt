# BGM08: the third level. E minor, 144 beats a minute: a sixteenth is 4
# units of 26 ms, a bar 64. Chords Em C G D under an eight-bar lead; the
# arpeggio runs in sixteenths, off-beat stabs and an open hat push it on.
unit 26

# Drums, one bar in eighths: kick, hat, snare, hat, kick, kick, snare, hats.
channel 0 noise gain 14 pan 50 send 5
  110hz:3 r:5   14000hz:2 r:6  2600hz:3 r:5  14000hz:2 r:6
  110hz:3 r:5   110hz:3 r:5    2600hz:3 r:5  14000hz:2 r:2 14000hz:2 r:2

# Bass, octaves in eighths, four bars.
channel 1 square12 gain 22 pan 50 send 0
  len 8
  E2 E3 E2 E3 B2 E3 E2 D3      # Em
  C2 C3 C2 C3 G2 C3 C2 B2      # C
  G2 G3 G2 G3 D3 G3 G2 A2      # G
  D2 D3 D2 D3 A2 D3 D2 D#2     # D, a chromatic step back to E

# Lead, eight bars.
channel 2 square gain 17 pan 45 send 30
  E5:12 r:4 B4:8 E5:8 G5:8 F#5:8 E5:8 D5:8      # Em
  E5:16 C5:8 r:8 G4:8 C5:8 E5:8 G5:8            # C
  D5:12 r:4 B4:8 D5:8 G5:16 F#5:8 D5:8          # G
  F#5:24 E5:8 D5:8 A4:8 r:8 D5:4 E5:4           # D
  G5:12 r:4 F#5:4 E5:4 D5:8 E5:16 B4:8 r:8      # Em
  C5:8 D5:8 E5:8 G5:8 A5:16 G5:8 E5:8           # C
  B5:12 r:4 A5:8 G5:8 D5:16 B4:8 D5:8           # G
  F#5:16 A5:8 F#5:8 D5:16 r:16                  # D

# Arpeggio in sixteenths, four bars.
channel 3 square25 gain 9 pan 28 send 25
  len 4
  [ E4 G4 B4 G4 ]x4
  [ C4 E4 G4 E4 ]x4
  [ D4 G4 B4 G4 ]x4
  [ D4 F#4 A4 F#4 ]x4

# Off-beat stabs, four bars.
channel 4 square12 gain 10 pan 72 send 40
  [ r:8 B4:4 r:4 ]x4
  [ r:8 G4:4 r:4 ]x4
  [ r:8 D5:4 r:4 ]x4
  [ r:8 A4:4 r:4 ]x4

# Open hat on the off-beats, one bar.
channel 5 noise gain 7 pan 64 send 10
  [ r:8 9000hz:4 r:4 ]x4
