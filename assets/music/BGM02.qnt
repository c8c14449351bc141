# BGM02: the sixth level. E minor, 217 beats a minute: units of 3 ms, a
# sixteenth 23 units, a beat 92, a bar 368. Four bars and a two-beat turn
# with a breath of 24 units after it: 1680 units (5.04 s), twice to the
# level, so that the level's end (10 s, and up to one 85 ms block more
# before the output takes the next track) falls in the turn's rest. Chords
# Em C D Bm, then B. The motif in E on the square lead (E B C-B G | F#-E),
# up to the top D in bar 3; the turn holds a B, a pitch of the next
# level's key, and lets it go before the level's end. The sine bass plays two
# sixteenths a beat, low then high, this level's own cell, each pair timed
# to end on a zero crossing so the rest after it starts without a click;
# the saws strike a syncopated chord cell; the drums run four bars with a
# fill in the fourth.
unit 3

# Bass: on every beat a low and a high sixteenth, then a rest.
channel 0 sine gain 10 pan 50 send 0
  E2:21 E3:33 r:38  E2:21 E3:33 r:38  E2:21 E3:33 r:38  G2:20 D3:15 r:57   # Em
  E2:19 C3:25 r:48  E2:19 C3:25 r:48  E2:19 C3:25 r:48  G2:19 E3:17 r:56   # C
  D2:23 D3:26 r:43  D2:23 D3:26 r:43  D2:23 D3:26 r:43  F#2:21 D3:22 r:49   # D
  F#2:21 B2:29 r:42  F#2:21 B2:29 r:42  D2:23 D3:26 r:43  F#2:22 A2:21 r:49   # Bm
  F#2:21 B2:29 r:42 B2:22 F#2:34 r:18 r:42   # B

# Three saws, one voice each: the syncopated cell, each stroke held to
# the next one (a chord heard that long needs less of each saw than short
# stabs, and leaves the lane-change blip its room), four bars and the
# turn's one stroke.
channel 1 saw gain 10 pan 30 send 10
  G3:66 r:3 G3:60 r:9 G3:80 r:12 G3:126 r:12 G3:66 r:3 G3:60 r:9 G3:80 r:12 G3:126 r:12 F#3:66 r:3 F#3:60 r:9 F#3:80 r:12 F#3:126 r:12 F#3:66 r:3 F#3:60 r:9 F#3:80 r:12 F#3:126 r:12 F#3:40 r:168
channel 2 saw gain 8 pan 50 send 10
  B3:66 r:3 B3:60 r:9 B3:80 r:12 B3:126 r:12 C4:66 r:3 C4:60 r:9 C4:80 r:12 C4:126 r:12 A3:66 r:3 A3:60 r:9 A3:80 r:12 A3:126 r:12 B3:66 r:3 B3:60 r:9 B3:80 r:12 B3:126 r:12 B3:40 r:168
channel 3 saw gain 10 pan 70 send 10
  E4:66 r:3 E4:60 r:9 E4:80 r:12 E4:126 r:12 E4:66 r:3 E4:60 r:9 E4:80 r:12 E4:126 r:12 D4:66 r:3 D4:60 r:9 D4:80 r:12 D4:126 r:12 D4:66 r:3 D4:60 r:9 D4:80 r:12 D4:126 r:12 D#4:40 r:168

# The kit, four bars and the turn: a crash on the first downbeat; kick
# on one, snare on two and four, a ghost snare on the and of two, a kick on
# the and of three, hats in pairs between; bar 2 puts kicks on three and
# its and and a snare after four; bar 4 doubles the kick on three and runs
# four snares up the last beat. The hits ring most of their sixteenth,
# dry, so the kit is heard at a lower level; the lead is dry too.
channel 4 noise gain 15 pan 50 send 0
  900hz:92                          1300hz:40 r:29 1100hz:16 r:53 100hz:34 r:12 1300hz:40 r:6 1000hz:15 r:8 1000hz:15 r:8   # crash
  100hz:34 r:12 1000hz:15 r:8 1000hz:15 r:8       1300hz:40 r:52 100hz:34 r:12 100hz:34 r:12 1300hz:40 r:6 1250hz:40 r:6  # bar 2
  100hz:34 r:12 1000hz:15 r:8 1000hz:15 r:8       1300hz:40 r:29 1100hz:16 r:53 100hz:34 r:12 1300hz:40 r:6 1000hz:15 r:8 1000hz:15 r:8
  100hz:34 r:12 1000hz:15 r:8 1000hz:15 r:8       1300hz:40 r:52 100hz:34 r:12 100hz:34 r:12 1250hz:20 r:3 1350hz:20 r:3 1300hz:20 r:3 1400hz:20 r:3  # bar 4
  100hz:34 r:12 1300hz:40 r:6 1250hz:20 r:3 1350hz:20 r:73                                                  # the turn

# The lead, four bars and the turn.
channel 5 square gain 24 pan 44 send 0
  E5:80 r:12 B5:80 r:12 C6:40 r:6 B5:40 r:6 G5:80 r:12                  # Em: the motif
  F#5:40 r:6 E5:126 r:12 G5:40 r:6 A5:40 r:6 B5:40 r:6 C6:40 r:6        # C:  F#-E, and up
  D6:126 r:12 C6:40 r:6 B5:40 r:6 A5:40 r:6 F#5:80 r:12                 # D:  the top D
  B5:80 r:12 D6:40 r:6 B5:34 r:12 A5:40 r:6 F#5:40 r:6 D5:80 r:12                           # Bm
  D#5:40 r:6 F#5:40 r:6 B5:80 r:36                                          # B:  held into the next key

# Arpeggio in eighths, right.
channel 6 square gain 6 pan 72 send 0
  len 46
  E4 G4 B4 E5 B4 G4 E4 G4
  C4 E4 G4 C5 G4 E4 C4 E4
  D4 F#4 A4 D5 A4 F#4 D4 F#4
  B3 D4 F#4 B4 F#4 D4 B3 D4
  B3 F#4 B4 F#4:23 r:47
