# BGM04: the seventh and fastest level, also heard while the intro waits.
# F# minor, 240 beats a minute: a beat is 10 units of 25 ms, an eighth 5, a
# bar 40. Four bars and a bar of turn, 200 units (5.0 s), twice to the
# level; the lead alone runs 400 units, so the level's second half has a
# tune of its own. Chords F#m D E C#, then F#m. The motif in F# on the
# square lead (F# C# D-C# A | G#-F#), up to the top E in bar 3; the
# second time an answer an octave up in falling thirds; each turn ends in
# half a bar of rest. The stepped-triangle bass drives eighths accented 3 + 3
# + 2 by the octave above, this level's own cell; it only ever leaps down
# or after a rest, since a stepped triangle leaping up through a carried
# phase would spike. Swung sixteenth hats over everything. Every channel
# starts a beat before the loop's end, on the rest that closes the turn;
# the hats, the pedal plucks, a bass pickup on C# and, a tenth of a second
# on, a snare pickup run through it, so the seam never drops out and the
# level's end (10 s, and up to one 85 ms block more before the output
# takes its next track) never sounds the first beat again. The climax of
# the game: the lead and the kit carry it, dry, and the parts take turns
# and spread left and right, so that the loudest moment leaves the
# lane-change blip its room under the output's clamp: the plucks sound
# on the off-beats, the stabs on the beats, the bell hard right after
# the stabs are gone.

unit 25

# The kit in eighths, four bars and the turn: a crash on the first
# downbeat; kick on one, the and of two and the and of four, snare on two
# and four; bar 2 puts kicks on three and its and and a snare on the last
# eighth; bar 4 is a bar of eighths, kicks and snares climbing. The hits
# ring most of their eighth; snares at 1100 Hz and under keep the kit's
# energy under 20 kHz.
channel 0 noise gain 18 pan 50 send 0
  r:4 1100hz:2 1300hz:4
  900hz:10 1100hz:4 r:1 110hz:3 r:12 1100hz:4 r:1 110hz:2 r:3                         # crash
  110hz:3 r:7 1100hz:4 r:6 110hz:2 r:3 110hz:2 r:3 1100hz:4 r:1 1000hz:5               # bar 2
  110hz:3 r:7 1100hz:4 r:1 110hz:3 r:12 1100hz:4 r:1 110hz:2 r:3
  110hz:2 r:3 110hz:2 r:3 1000hz:4 r:1 1100hz:4 r:1 110hz:2 r:3 1100hz:5 1300hz:10                  # bar 4
  110hz:3 r:7 1100hz:4 r:6 110hz:3 r:7                                                # the turn

# The driving bass: eighths, the octave above on 1, 2+ and 4, after a
# pickup on C# (the rest before the first F# resets its phase).
channel 1 stepped gain 14 pan 40 send 0
  C#3:9 r:1
  F#3:5 F#2:9 r:1 F#3:5 F#2:4 r:1 F#2:4 r:1 F#3:5 F#2:4 r:1
  D3:5 D2:4 r:1 D2:4 r:1 D3:5 D2:4 r:1 D2:4 r:1 D3:5 D2:4 r:1
  E3:5 E2:4 r:1 E2:4 r:1 E3:5 E2:4 r:1 E2:4 r:1 E3:5 E2:4 r:1
  C#3:5 C#2:4 r:1 C#2:4 r:1 C#3:5 C#2:4 r:1 C#2:4 r:1 C#3:5 C#2:4 r:1
  F#3:5 F#2:19 r:6

# The lead, ten seconds: the first half states the motif and climbs the
# F#m chord to the top E and holds the F# into the turn; the second half
# answers an octave up in falling thirds and comes home by the leading
# note. Each half ends on the rest that closes the turn. Dry: an echo
# would add to every peak.
channel 2 square gain 26 pan 46 send 0
  r:10
  F#5:9 r:1 C#6:10 D6:5 C#6:5 A5:10                       # F#m: the motif
  G#5:5 F#5:10 C#5:5 F#5:5 A5:10 D6:5                   # D:   G#-F#, the chord leaping up
  E6:20 C#6:5 A5:5 E5:10                                # E:   the top E, falling
  F5:10 G#5:10 C#6:10 B5:5 G#5:5                        # C#
  F#5:24 r:16                                           # F#m, the rest and the answer's lead-in
  A6:5 F#6:5 C#6:10 E6:5 C#6:5 A5:10                    # F#m: the answer above
  D6:10 B5:5 F#5:5 A5:14 r:6                            # D
  B5:5 G#5:5 E5:10 G#5:5 B5:9 r:6                       # E
  G#5:15 E#5:5 G#5:5 C#6:9 r:6                          # C#
  F#5:9 r:21                                            # F#m, and the rest

# A bell on the off-beat of bars 1 and 3, hard right and clear of the
# stabs, and a held E over the turn.
channel 3 square25 gain 14 pan 100 send 0
  r:45 C#6:8 r:39 A5:8 r:74 E6:23 r:3

# Plucks on a C#-G# pedal, one an off-beat eighth, dry, left.
channel 4 square12 gain 11 pan 20 send 0
  r:5 C#5:5 r:5 G#5:5 r:5 C#5:5 r:5 G#4:5

# Swung sixteenth hats, one beat.
channel 5 noise gain 5 pan 70 send 0
  1500hz:1 r:2 1000hz:1 r:1 1300hz:1 r:2 1000hz:1 r:1

# Chord stabs on two and four, dry; the last bar's second G# gives way
# to the lead.
channel 6 square gain 13 pan 64 send 0
  r:20 A4:5 r:15 A4:5 r:15 F#4:5 r:15 F#4:5 r:15 G#4:5 r:15 G#4:5 r:35 E#4:5 r:35
