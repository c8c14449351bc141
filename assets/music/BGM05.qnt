# BGM05: the rise, while the head climbs out of the screen on its
# stretching neck (162 frames: the title's track is asked for 163 frames,
# 2.72 s, after this one). One stepped triangle in A minor, 18 ms units:
# from the dominant and the leading note a scale climbs two octaves, each
# step a little quicker than the last as the neck grows, to the high A, a
# turn about it and a breath. 149 units, 2.68 s, opening on a rest of
# 126 ms, so that however the output's blocks fall (85 ms each) the title
# never cuts in on the climb's first notes again; the title's A minor
# follows on that A. The steps are small, so the carried phase never
# throws a spike.
unit 18

channel 0 stepped gain 40 pan 50 send 30
  r:7 E3:6 G#3:6
  A3:8 B3:8 C4:7 D4:7 E4:7 F4:6 G4:6 A4:6     # the climb
  B4:5 C5:5 D5:5 E5:4 F5:4 G5:4 G#5:4         # quicker
  A5:16 C6:3 B5:3 A5:16 r:6                   # the top, a turn, the breath
