# BGM03: the fifth level. D minor, 214 beats a minute: a sixteenth is 2
# units of 35 ms, a beat 8, a bar 32. Four bars and a two-beat turn on the
# dominant: 144 units (5.04 s), twice to the level. Chords Dm Gm C F, then
# A. The motif in D on the saw (D A Bb-A F | E-D), up to the top D in bar
# 2; the turn ends on an E (the next level's tonic) and a rest. The bass
# gallops (an eighth and two sixteenths) on one and three, this level's own
# cell; the drums run four bars with a fill in the fourth, a tick on every
# off-beat.
#
# The mix leaves the lane-change blip room under the output's clamp: the
# saw sits in the centre, dry, and on either side only the kit and one
# other part sound with it at any moment. The parts take turns: on the
# left the held thirds over beats one and two, the plucked arpeggio over
# three and four; on the right the bass gallop, and the stabs where it
# rests. The kit's hits ring longer than a sixteenth, which is where the
# loudness the climb asks comes from, and every noise note leaves a unit's
# gap before the other noise channel's (a rest's decay would otherwise meet
# the next hit).
unit 35

# The kit, four bars and the turn: a crash on the first downbeat; kicks on
# one and three with a pickup kick a sixteenth before the snares on two and
# four, and a kick on the bar's last sixteenth; bar 2 drops the second
# pickup and the last kick for a snare on the last sixteenth; bar 4 adds a
# kick before three and runs three snares up the third beat into a kick on
# four.
channel 0 noise gain 15 pan 50 send 0
  800hz:4 r:2 100hz:2 800hz:3 r:5 100hz:3 r:3 100hz:2 800hz:3 r:3 100hz:2       # crash
  100hz:3 r:3 100hz:2 800hz:3 r:5 100hz:3 r:5 800hz:2 r:4 800hz:2                # bar 2
  100hz:3 r:3 100hz:2 800hz:3 r:5 100hz:3 r:3 100hz:2 800hz:3 r:3 100hz:2
  100hz:3 r:3 100hz:2 800hz:3 r:3 100hz:2 800hz:2 900hz:1 r:3 1000hz:2 100hz:3 r:3 100hz:2   # bar 4
  100hz:3 r:5 800hz:3 r:5                                                    # the turn

# Eighths of the chord over beats three and four, left, taking over from
# the thirds.
channel 1 square12 gain 16 pan 0 send 0
  r:16 A4:4 F5:4 D5:4 A4:4
  r:16 Bb4:4 G5:4 D5:4 Bb4:4
  r:16 G4:4 E5:4 C5:4 G4:4
  r:16 C5:4 A5:4 F5:4 C5:4
  r:14 A4:1 r:1

# Holds no notes: only its terminator.
channel 2 square25 gain 4 pan 50 send 20

# Stabs on the ands of two and four, short, dry and hard right, where the
# bass rests.
channel 3 square25 gain 17 pan 100 send 0
  r:12 F5:2 r:14 F5:2 r:2
  r:12 D5:2 r:14 D5:2 r:2
  r:12 E5:2 r:14 E5:2 r:2
  r:12 F5:2 r:14 A5:2 r:2
  r:12 E5:2 r:2

# A short tick on every off-beat but the first, which the crash covers.
channel 4 noise gain 14 pan 50 send 0
  r:12 [ 600hz:1 r:7 ]x16 600hz:1 r:3

# The lead, four bars and the turn, in the centre and dry.
channel 5 saw gain 37 pan 50 send 0
  D5:7 r:1 A5:7 r:1 Bb5:3 r:1 A5:3 r:1 F5:7 r:1      # Dm: the motif
  E5:3 r:1 D5:11 r:5 G5:3 r:1 Bb5:3 r:1 D6:4         # Gm: E-D, up to the top D
  E5:7 r:1 C5:3 r:1 E5:3 r:1 G5:7 r:1 E5:3 r:1 C5:4  # C
  F5:6 E5:2 F5:3 r:1 A5:3 r:1 C6:5 r:4 A5:7          # F: the top C, a breath, the A on four
  C#5:1 E5:3 r:12                            # A: the turn, E into the rest

# The galloping bass, hard right: on one and three an eighth and two
# sixteenths.
channel 6 triangle gain 22 pan 100 send 0
  D2:3 r:1 D2:1 r:1 D2:1 r:1 A2:3 r:5  D2:3 r:1 D2:1 r:1 D2:1 r:1 A2:3 r:5
  G2:3 r:1 G2:1 r:1 G2:1 r:1 D2:3 r:5  G2:3 r:1 G2:1 r:1 G2:1 r:1 D3:3 r:5
  C2:3 r:1 C2:1 r:1 C2:1 r:1 G2:3 r:5  C2:3 r:1 C2:1 r:1 C2:1 r:1 G2:3 r:5
  F2:3 r:1 F2:1 r:1 F2:1 r:1 C3:3 r:5  F2:3 r:1 F2:1 r:1 F2:1 r:1 A2:3 r:5
  A2:3 r:1 A2:1 r:1 A2:1 r:9

# Thirds of each chord held over beats one and two, left.
channel 7 triangle gain 22 pan 0 send 0
  F4:16 r:16  Bb4:16 r:16  G4:16 r:16  A4:16 r:16  C#5:1 A4:3 r:12
