# BGM0A: the fourth level. D minor, 156 beats a minute: units of 3 ms, a
# sixteenth 32 units, an eighth 64, a bar 512. Chords Dm Bb C A: a saw lead
# over a triangle bass, the stepped triangle picking out the chords.
unit 3

# Bass in eighths, octave jumps, four bars.
channel 0 triangle gain 40 pan 50 send 0
  len 64
  D2 D3 D2 D3 A2 D3 D2 C3      # Dm
  Bb1 Bb2 Bb1 Bb2 F2 Bb2 Bb1 A1  # Bb
  C2 C3 C2 C3 G2 C3 C2 B1      # C
  A1 A2 A1 A2 E2 A2 A1 C#2     # A

# Lead, four bars.
channel 1 saw gain 22 pan 44 send 30
  A4:192 D5:64 F5:128 E5:64 D5:32 E5:32         # Dm
  D5:128 C5:64 Bb4:64 F4:128 G4:64 A4:64        # Bb
  E5:192 G5:64 E5:64 F5:64 E5:64 C5:64          # C
  C#5:192 E5:64 A5:64 G5:64 F5:64 E5:64         # A

# Drums, one bar in eighths: kick, hat, snare, two hats, kick, kick,
# snare, snare roll.
channel 2 noise gain 14 pan 50 send 8
  100hz:12 r:52  15000hz:8 r:56  2800hz:16 r:48  15000hz:8 r:24 15000hz:8 r:24
  100hz:12 r:52  100hz:12 r:52   2800hz:16 r:48  2800hz:8 r:24 2800hz:8 r:24

# Broken chords in eighths, four bars.
channel 3 stepped gain 16 pan 32 send 35
  len 64
  D4 F4 A4 F4 D5 A4 F4 A4
  Bb3 D4 F4 D4 Bb4 F4 D4 F4
  C4 E4 G4 E4 C5 G4 E4 G4
  A3 C#4 E4 C#4 A4 E4 C#4 E4
