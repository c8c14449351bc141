# BGM0A: the fourth level. C minor, 192 beats a minute: units of 3 ms, a
# sixteenth 26 units, an eighth 52, a bar 416. Four bars, 1664 units
# (4.99 s), twice to the level. Chords Cm Ab Eb Bb. The motif in C on the
# saw (C G Ab-G Eb | D-C), then a leap up from the G below, a fall from
# the top Ab and a climb to the top Bb in bar 4. The triangle
# bass plays the tresillo (3 + 3 + 2 sixteenths), this level's own cell:
# high root, a step down to the root or fifth below, then up after a
# breath, since a triangle leaping up through a carried phase would spike;
# nothing sounds below C2 (65 Hz). The stepped triangle keeps one bar of
# eighths over every chord. Every channel starts an eighth before the
# loop's end, on the rest that closes it (the ostinato on its G, a pitch
# of the next level's key too): the level's end (10 s, and up to one 85 ms
# block more before the output takes the next track) never sounds the
# first beat again.
unit 3

# Bass, four bars of tresillo halves.
channel 0 triangle gain 11 pan 60 send 0
  r:52
  C3:78 C2:70 r:8 G2:44 r:8    C3:78 C2:70 r:8 G2:44 r:8      # Cm
  Ab2:78 Eb2:70 r:8 Ab2:44 r:8 Ab2:78 Eb2:70 r:8 C3:44 r:8    # Ab
  Eb3:78 Eb2:70 r:8 Bb2:44 r:8 Eb3:78 Eb2:70 r:8 Bb2:44 r:8   # Eb
  Bb2:78 F2:70 r:8 Bb2:44 r:8  Bb2:78 F2:70 r:8               # Bb, and a breath

# The lead, four bars: the motif, an arpeggio leaping up from the G below,
# a fall from the top Ab, and a climb to the top Bb into the rest. Dry.
# The leap from the G to the C is timed (51 and 53 units) so that the
# saw's carried phase does not overshoot where it changes pitch.
channel 1 saw gain 34 pan 44 send 0
  r:52
  C5:104 G5:104 Ab5:52 G5:52 Eb5:104            # Cm: the motif
  D5:52 C5:156 G4:51 C5:53 Eb5:52 Ab5:52        # Ab: D-C, and the leap up
  G5:104 Ab5:52 F5:52 Eb5:52 D5:52 Eb5:104      # Eb: down from the top Ab
  Bb4:52 C5:52 D5:52 F5:52 Bb5:104 r:52         # Bb: up to the top Bb, and the rest

# Drums, four bars: a crash on the first downbeat; kick on one and the
# fourth sixteenth, snare on three, a kick on the last sixteenth; bar 2
# adds kicks on the and of three and the sixteenth after; bar 4 climbs
# three snares up its second half. Kicks ring most of their beat and
# snares a little longer than a sixteenth, dry, so the kit is heard at a
# lower level and leaves the lane-change blip its room.
channel 2 noise gain 21 pan 50 send 0
  r:52
  900hz:52 r:26   100hz:40 r:90 2000hz:24 r:132 100hz:40 r:12                   # crash
  100hz:40 r:38   100hz:40 r:90 2000hz:24 r:28  100hz:16 r:10 100hz:40 r:90     # bar 2
  100hz:40 r:38   100hz:40 r:90 2000hz:24 r:132 100hz:40 r:12
  100hz:40 r:38   100hz:40 r:90 2000hz:24 r:28  2200hz:24 r:28 2400hz:24 r:28    # bar 4

# One bar of eighths over every chord.
channel 3 stepped gain 13 pan 62 send 15
  len 52
  G4 C5 G4 Eb5 G4 C5 G4 D5
