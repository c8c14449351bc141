# BGM0A: the fourth level. C minor, 192 beats a minute: units of 3 ms, a
# sixteenth 26 units, an eighth 52, a bar 416. Four bars, 1664 units
# (4.99 s), twice to the level. Chords Cm Ab Eb Bb. The motif in C on the
# saw (C G Ab-G Eb | D-C), climbing to the top Bb in bar 3. The triangle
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
channel 0 triangle gain 19 pan 50 send 0
  r:52
  C3:78 C2:70 r:8 G2:44 r:8    C3:78 C2:70 r:8 G2:44 r:8      # Cm
  Ab2:78 Eb2:70 r:8 Ab2:44 r:8 Ab2:78 Eb2:70 r:8 C3:44 r:8    # Ab
  Eb3:78 Eb2:70 r:8 Bb2:44 r:8 Eb3:78 Eb2:70 r:8 Bb2:44 r:8   # Eb
  Bb2:78 F2:70 r:8 Bb2:44 r:8  Bb2:78 F2:70 r:8               # Bb, and a breath

# The lead, four bars.
channel 1 saw gain 17 pan 44 send 30
  r:52
  C5:104 G5:104 Ab5:52 G5:52 Eb5:104            # Cm: the motif
  D5:52 C5:156 r:52 Eb5:52 F5:52 G5:52          # Ab: D-C, and up
  Bb5:156 G5:52 Eb5:52 G5:52 Bb5:104            # Eb: the top Bb
  Ab5:52 G5:52 F5:52 D5:52 Bb4:52 r:104         # Bb: down, and the rest

# Drums, four bars: kick and snare, a snare run in the fourth.
channel 2 noise gain 18 pan 50 send 8
  r:52
  [ 100hz:16 r:88  2800hz:16 r:88  100hz:16 r:88  2800hz:16 r:88 ]x3
  100hz:16 r:88  2800hz:16 r:88  2800hz:12 r:40 2800hz:12 r:40  3400hz:12 r:14 3000hz:12 r:2 2600hz:12

# One bar of eighths over every chord.
channel 3 stepped gain 16 pan 30 send 35
  len 52
  G4 C5 G4 Eb5 G4 C5 G4 D5
