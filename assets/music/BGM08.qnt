# BGM08: the third level. B minor, 192 beats a minute: a sixteenth is 3
# units of 26 ms, a bar 48, eight bars 384 units (9.98 s, the level's 10 s
# to 0.2 %). Chords Bm Bm D A | G Em F# F#. The motif in B opens it (B F#
# G-F# D | C#-B, bars 1-2, heard again after every collision); bar 6 holds
# the top B, and the last bar empties into a half-bar rest before the next
# level's key. The bass pushes on the and of two, a cell of this level
# only; the drums run four bars with a fill in the fourth. Every channel
# starts 4 units (104 ms) before the loop's end: the first beat comes after
# a short rest, so the level's end (10 s, and up to one 85 ms block more
# before the output takes the next track) never sounds the loop's first
# notes again.
unit 26

# The kit, four bars: a crash on the first downbeat; kick on one, the and
# of two and the and of three, snare on two and four; bar 2 moves the last
# kick onto the and of four; bar 4 rolls down four toms. Its last rest is
# the lead-in the loop opens with.
channel 0 noise gain 16 pan 50 send 6
  r:4
  900hz:8 r:4  1000hz:4 r:2  110hz:3 r:9  110hz:3 r:3  1000hz:4 r:8        # crash
  110hz:3 r:9   1000hz:4 r:2  110hz:3 r:15 1000hz:4 r:2 110hz:3 r:3         # bar 2
  110hz:3 r:9   1000hz:4 r:2  110hz:3 r:9  110hz:3 r:3  1000hz:4 r:8
  110hz:3 r:9   1000hz:4 r:8  600hz:4 r:2  450hz:4 r:2  330hz:4 r:2 250hz:2 # toms

# The push bass: root on one, root on the and of two, fifth on four.
channel 1 square12 gain 22 pan 100 send 0
  len 2
  r:4
  B2 r:16 B2 r:16 F#2 r:10     B2 r:16 B2 r:16 F#2 r:10
  D2 r:16 D2 r:16 A2 r:10      A2 r:16 A2 r:16 E2 r:10
  G2 r:16 G2 r:16 D2 r:10      E2 r:16 E2 r:16 B2 r:10
  F#2 r:16 F#2 r:16 C#3 r:10   F#2 r:16 F#2 r:24

# The lead, eight bars.
channel 2 square gain 21 pan 46 send 8
  r:4
  B4:9 r:3 F#5:9 r:3 G5:5 r:1 F#5:5 r:1 D5:9 r:3         # Bm: the motif
  C#5:5 r:1 B4:15 r:3 F#4:3 r:3 A4:3 r:3 B4:3 r:3 D5:3 r:3  #     C#-B, a run up
  A5:9 r:3 F#5:9 r:3 E5:6 D5:6 E5:9 r:3                  # D
  C#5:18 r:6 A4:6 B4:6 C#5:6 E5:6                        # A
  D5:9 r:3 B4:9 r:3 G5:12 F#5:6 E5:6                     # G
  G5:9 r:3 B5:9 r:3 A5:6 G5:6 F#5:6 E5:6                 # Em: the top B
  F#5:18 r:6 E5:6 C#5:6 A#4:6 C#5:6                      # F#
  A#4:9 r:3 B4:12 r:20                                   #     and the rest

# A three-note flourish on beat four, left.
channel 3 square25 gain 16 pan 8 send 0
  len 3
  r:40 B4 D5 F#5 r:39 F#5 D5 B4 r:3
  r:36 A4 D5 F#5 r:3   r:36 A4 C#5 E5 r:3
  r:36 G4 B4 D5 r:3    r:36 E5 B4 G4 r:3
  r:36 F#4 A#4 C#5 r:47

# Off-beat stabs on the and of one and three, short and left; the bass
# plucks right, so the narrow pulses share the two sides.
channel 4 square12 gain 22 pan 12 send 0
  r:4
  [ r:6 D5:2 r:16 D5:2 r:22 ]x2  r:6 F#5:2 r:16 E5:2 r:22
  r:6 E5:2 r:16 C#5:2 r:22        r:6 D5:2 r:16 B4:2 r:22
  r:6 B4:2 r:16 G4:2 r:22         r:6 C#5:2 r:16 A#4:2 r:66

# Open hat on the off-beats, one bar.
channel 5 noise gain 9 pan 62 send 0
  1100hz:1 r:9 1100hz:3 r:9 1100hz:3 r:9 1100hz:3 r:9 1100hz:2
