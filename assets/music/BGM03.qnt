# BGM03: the fifth level. D minor, 214 beats a minute: a sixteenth is 2
# units of 35 ms, a beat 8, a bar 32. Four bars and a two-beat turn on the
# dominant: 144 units (5.04 s), twice to the level. Chords Dm Gm C F, then
# A. The motif in D on the saw (D A Bb-A F | E-D), up to the top D in bar
# 2; the turn ends on an E (the next level's tonic) and a rest. The bass
# gallops (an eighth and two sixteenths) on one and three, this level's own
# cell; the drums run four bars with a fill in the fourth, an open hat on
# every off-beat.
unit 35

# The kit, four bars and the turn: a crash on the first downbeat; kicks
# on one and three with a pickup kick a sixteenth before the snares on two
# and four; bar 2 drops the second pickup for two snares at the end; bar 4
# runs four snares up the third beat into a kick on four.
channel 0 noise gain 13 pan 50 send 5
  900hz:6 120hz:2 1400hz:2 r:6 120hz:1 r:5 120hz:2 1400hz:2 r:6               # crash
  120hz:1 r:5 120hz:2 1400hz:2 r:6 120hz:1 r:7 1400hz:2 r:2 1200hz:2 r:2      # bar 2
  120hz:1 r:5 120hz:2 1400hz:2 r:6 120hz:1 r:5 120hz:2 1400hz:2 r:6
  120hz:1 r:5 120hz:2 1400hz:2 r:6 1200hz:2 1300hz:2 1400hz:2 1500hz:2 120hz:1 r:7   # bar 4
  120hz:1 r:7 1400hz:2 r:6                                                    # the turn

# Sixteenth plucks of the chord on four, left.
channel 1 square12 gain 19 pan 15 send 0
  len 1
  r:24 A4 r F5 r D5 r A4 r
  r:24 Bb4 r G5 r D5 r Bb4 r
  r:24 G4 r E5 r C5 r G4 r
  r:24 C5 r A5 r F5 r C5 r
  r:14 A4 r

# Holds no notes: only its terminator.
channel 2 square25 gain 4 pan 50 send 20

# Off-beat stabs, short, dry and hard right, across from the plucks.
channel 3 square25 gain 13 pan 100 send 0
  r:4 F5:2 r:6 F5:2 r:6 F5:2 r:6 F5:2 r:2
  r:4 D5:2 r:6 D5:2 r:6 D5:2 r:6 D5:2 r:2
  r:4 E5:2 r:6 E5:2 r:6 E5:2 r:6 E5:2 r:2
  r:4 F5:2 r:6 F5:2 r:6 F5:2 r:6 A5:2 r:2
  r:4 E5:2 r:10

# Open hat on the off-beat and a tick before the beat, one beat.
channel 4 noise gain 12 pan 58 send 0
  r:4 1200hz:2 r:1 900hz:1

# The lead, four bars and the turn.
channel 5 saw gain 38 pan 46 send 8
  D5:7 r:1 A5:7 r:1 Bb5:3 r:1 A5:3 r:1 F5:7 r:1      # Dm: the motif
  E5:3 r:1 D5:11 r:5 G5:3 r:1 Bb5:3 r:1 D6:4         # Gm: E-D, up to the top D
  E5:7 r:1 C5:3 r:1 E5:3 r:1 G5:7 r:1 E5:3 r:1 C5:4  # C
  F5:6 E5:2 F5:3 r:1 A5:3 r:1 C6:5 r:4 A5:7          # F: the top C, a breath, the A on four
  C#5:1 E5:3 r:12                            # A: the turn, E into the rest

# The galloping bass: on one and three an eighth and two sixteenths.
channel 6 triangle gain 24 pan 50 send 0
  D2:3 r:1 D2:1 r:1 D2:1 r:1 A2:3 r:5  D2:3 r:1 D2:1 r:1 D2:1 r:1 A2:3 r:5
  G2:3 r:1 G2:1 r:1 G2:1 r:1 D2:3 r:5  G2:3 r:1 G2:1 r:1 G2:1 r:1 D3:3 r:5
  C2:3 r:1 C2:1 r:1 C2:1 r:1 G2:3 r:5  C2:3 r:1 C2:1 r:1 C2:1 r:1 G2:3 r:5
  F2:3 r:1 F2:1 r:1 F2:1 r:1 C3:3 r:5  F2:3 r:1 F2:1 r:1 F2:1 r:1 A2:3 r:5
  A2:3 r:1 A2:1 r:1 A2:1 r:9

# Held thirds over each chord.
channel 7 triangle gain 12 pan 62 send 45
  F4:14 r:2 A4:16  Bb4:14 r:2 D5:16  G4:14 r:2 C5:16  A4:16 C5:16  C#5:1 A4:3 r:12
