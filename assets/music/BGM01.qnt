# BGM01: the second level. A minor, a waltz at 150 beats a minute: a beat
# is 4 units of 100 ms, a bar of 3/4 is 12. Eight bars, then half a
# second of rest: 101 units, 10.1 s, so that the level's end (10 s, and up
# to one 85 ms block more before the output takes the next track) always
# falls in the rest and never on the loop's first notes. The motif opens it
# (A E F-E | C B-A, bars 1-2, heard again after every collision), and the
# Andalusian fall carries it down: Am, G and F two bars each, E, and home
# to Am. Narrow pulses carry a mean offset, so the tune and the bass are
# short plucks panned apart; the brush answers each downbeat pluck on two.
unit 100

# Brush on two; bars 4 and 8 turn over in eighths.
channel 0 noise gain 20 pan 50 send 12
  r:4
  [ 1100hz:1 r:11 ]x3
  1100hz:1 r:1 1400hz:1 r:1 1100hz:1 r:7          # bar 4 fill
  [ 1100hz:1 r:11 ]x3
  1100hz:1 r:1 1400hz:1 r:10                      # bar 8, then the breath

# The tune, eight bars: the motif, its answer a step lower, the fall.
channel 1 square25 gain 8 pan 12 send 14
  A4:1 r:3 E5:1 r:3 F5:1 E5:3              # Am: the motif
  C5:1 r:3 B4:1 A4:1 r:6                   #     C B-A
  G4:1 r:3 D5:1 r:3 E5:1 D5:3              # G:  the answer, a step down
  B4:1 r:3 A4:1 G4:1 r:6
  F4:1 r:3 C5:1 r:3 D5:1 E5:3              # F:  rising again
  F5:1 r:3 A5:1 G5:1 r:6                   #     to the top A
  G#5:1 r:3 E5:1 r:3 D5:1 B4:3             # E:  down the dominant
  G#4:1 r:3 A4:1 r:12                      # Am: home, then the breath

# The "oom": a pluck on each downbeat.
channel 2 square12 gain 13 pan 88 send 0
  A2:1 r:11 E2:1 r:11  G2:1 r:11 D2:1 r:11
  F2:1 r:23            E2:1 r:11 A2:1 r:16
