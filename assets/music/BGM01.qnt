# BGM01: the second level. A minor, 150 beats a minute, one unit a
# sixteenth (100 ms). A relaxed pulse-wave tune over a thin bass; the drums
# only mark the beat. Chords: Am F C G, melody over eight bars.
unit 100

# Drums, one bar (16 units): kick on 1, snare on 2 and 4, a push before 3.
channel 0 noise gain 14 pan 50 send 10
  120hz:1 r:3  2500hz:1 r:3  120hz:1 r:1 120hz:1 r:1  2500hz:1 r:1 14000hz:1 r:1

# Melody, eight bars (128 units).
channel 1 square25 gain 21 pan 42 send 35
  A4:3 r:1 C5:2 E5:2 D5:2 C5:2 B4:2 C5:2        # Am
  A4:5 r:1 G4:2 F4:2 A4:2 C5:4                  # F
  G4:4 E4:2 G4:2 C5:4 B4:2 A4:2             # C
  B4:6 A4:2 B4:2 D5:4 r:2                   # G
  E5:3 r:1 D5:2 C5:2 B4:2 C5:2 A4:4             # Am
  F5:3 r:1 E5:2 D5:2 C5:4 A4:4                  # F
  E5:3 r:1 G5:2 E5:2 D5:2 C5:2 D5:4             # C
  D5:4 B4:3 r:1 G4:3 r:1 E4:2 G4:2              # G, back to the top

# Bass, four bars (64 units).
channel 2 square12 gain 24 pan 56 send 0
  A2:6 E3:2 A2:4 E3:4
  F2:6 C3:2 F2:4 C3:4
  C3:6 G2:2 C3:4 G2:4
  G2:6 D3:2 G2:4 B2:4
