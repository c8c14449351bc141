# BGM04: the seventh and fastest level, also heard while the intro waits.
# F# minor, 240 beats a minute: a beat is 10 units of 25 ms, an eighth 5, a
# bar 40. Four bars and a bar of turn, 200 units (5.0 s), twice to the
# level. Chords F#m D E C#, then F#m. The motif in F# on the square lead
# (F# C# D-C# A | G#-F#), up to the top E in bar 3; the turn ends in half
# a bar of rest. The stepped-triangle bass drives eighths accented 3 + 3
# + 2 by the octave above, this level's own cell; it only ever leaps down
# or after a rest, since a stepped triangle leaping up through a carried
# phase would spike. Swung sixteenth hats over everything. Every channel
# starts a beat before the loop's end, on the rest that closes the turn
# (the hats and the pedal plucks run on): the level's end (10 s, and up to
# one 85 ms block more before the output takes its next track) never
# sounds the first beat again.
unit 25

# Kick and snare, four bars with a fill in the fourth, and the turn.
channel 0 noise gain 24 pan 50 send 5
  r:10
  [ 100hz:2 r:8 2800hz:2 r:8 100hz:2 r:3 100hz:2 r:3 2800hz:2 r:8 ]x3
  100hz:2 r:8 2800hz:2 r:8 100hz:2 r:8 2800hz:2 r:1 3100hz:2 3400hz:2 r:1 3800hz:2
  100hz:2 r:8 2800hz:2 r:8 100hz:2 r:8

# The driving bass: eighths, the octave above on 1, 2+ and 4.
channel 1 stepped gain 35 pan 50 send 0
  r:10
  F#3:5 F#2:4 r:1 F#2:4 r:1 F#3:5 F#2:4 r:1 F#2:4 r:1 F#3:5 F#2:4 r:1
  D3:5 D2:4 r:1 D2:4 r:1 D3:5 D2:4 r:1 D2:4 r:1 D3:5 D2:4 r:1
  E3:5 E2:4 r:1 E2:4 r:1 E3:5 E2:4 r:1 E2:4 r:1 E3:5 E2:4 r:1
  C#3:5 C#2:4 r:1 C#2:4 r:1 C#3:5 C#2:4 r:1 C#2:4 r:1 C#3:5 C#2:4 r:1
  F#3:5 F#2:4 r:21

# The lead, four bars and the turn.
channel 2 square gain 14 pan 46 send 28
  r:10
  F#5:9 r:1 C#6:9 r:1 D6:4 r:1 C#6:4 r:1 A5:9 r:1                # F#m: the motif
  G#5:4 r:1 F#5:14 r:1 A5:4 r:1 B5:4 r:1 C#6:4 r:1 D6:4 r:1      # D:   G#-F#, and up
  E6:14 r:1 D6:4 r:1 C#6:4 r:1 B5:4 r:1 G#5:9 r:1                # E:   the top E
  C#6:9 r:1 B5:4 r:1 A5:4 r:1 G#5:9 r:1 F5:4 r:1 G#5:4 r:1       # C#
  F#5:19 r:11                                                    # F#m, and the rest

# A bell on the off-beat of bars 1 and 3, left.
channel 3 square25 gain 6 pan 32 send 45
  r:35 C#6:2 r:53 A5:2 r:108

# Plucks on a C#-G# pedal, half a bar.
channel 4 square12 gain 5 pan 28 send 35
  C#5:1 r:4 G#5:1 r:4 C#5:1 r:4 G#4:1 r:4

# Swung sixteenth hats, one beat.
channel 5 noise gain 9 pan 60 send 0
  14000hz:1 r:2 9000hz:1 r:1 12000hz:1 r:2 9000hz:1 r:1

# Chord stabs on two and four.
channel 6 square gain 7 pan 64 send 45
  r:20 A4:5 r:15 A4:5 r:15 F#4:5 r:15 F#4:5 r:15 G#4:5 r:15 G#4:5 r:15 G#4:5 r:15 E#4:5 r:15 A4:5 r:15
