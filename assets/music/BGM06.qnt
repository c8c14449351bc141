# BGM06: the title. A minor, 125 beats a minute: units of 4 ms, a sixteenth
# 30 units, a beat 120, a bar 480. Sixteen bars (30.7 s). It states the
# game's motif (A E F-E C | B-A) in bars 1-2, again in bars 5-6, on C in
# bar 9 and home in bar 15; every level quotes it in its own key and the
# ending brings it back in A major. Chords Am F Dm E | Am F G E | F G Em Am
# | Dm E/G# Am E. All sixteen channels: a triangle bass, the tune on the
# square with a stepped triangle an octave under it, drums, nine saws (the
# chords held, two arpeggios, the tune's harmony, a counter-line, a high
# shimmer, a low answer), and quarter- and eighth-pulse plucks and bells.
# The bass and the stepped triangle only leap up after a rest (a leap up
# through a carried phase spikes), and nothing sounds below 55 Hz.
unit 4

# Bass: root, fifth, root, the octave, a breath before each note.
channel 0 triangle gain 24 pan 50 send 0
  A2:174 r:6 E2:114 r:6 A2:114 r:6 A3:54 r:6   # Am
  F2:174 r:6 C3:114 r:6 F2:114 r:6 F3:54 r:6   # F
  D2:174 r:6 A2:114 r:6 D2:114 r:6 D3:54 r:6   # Dm
  E2:174 r:6 B2:114 r:6 E2:114 r:6 E3:54 r:6   # E
  A2:174 r:6 E2:114 r:6 A2:114 r:6 A3:54 r:6   # Am
  F2:174 r:6 C3:114 r:6 F2:114 r:6 F3:54 r:6   # F
  G2:174 r:6 D3:114 r:6 G2:114 r:6 G3:54 r:6   # G
  E2:174 r:6 B2:114 r:6 E2:114 r:6 E3:54 r:6   # E
  F2:174 r:6 C3:114 r:6 F2:114 r:6 F3:54 r:6   # F
  G2:174 r:6 D3:114 r:6 G2:114 r:6 G3:54 r:6   # G
  E2:174 r:6 B2:114 r:6 E2:114 r:6 E3:54 r:6   # Em
  A2:174 r:6 E2:114 r:6 A2:114 r:6 A3:54 r:6   # Am
  D2:174 r:6 A2:114 r:6 D2:114 r:6 D3:54 r:6   # Dm
  G#2:174 r:6 E2:114 r:6 G#2:114 r:6 G#3:54 r:6   # E/G#
  A2:174 r:6 E2:114 r:6 A2:114 r:6 A3:54 r:6   # Am
  E2:174 r:6 B2:114 r:6 E2:114 r:6 E3:54 r:6   # E

# The tune an octave down.
channel 1 stepped gain 9 pan 54 send 10
  A3:120 E4:120 F4:60 E4:60 C4:120
  B3:60 A3:180 r:60 C4:60 E4:60 A4:60
  F4:180 E4:60 D4:120 A3:120
  B3:180 C4:60 B3:120 G#3:120
  A3:120 E4:120 F4:60 E4:60 C4:120
  B3:60 A3:180 r:60 A4:60 C5:60 E5:60
  D5:180 C5:60 B4:120 G4:120
  G#4:180 G#4:60 E4:120 r:120
  C4:120 G4:120 A4:60 G4:60 E4:120
  D4:60 C4:180 r:60 D4:60 E4:60 G4:60
  B4:180 A4:60 G4:120 E4:120
  A4:180 A4:60 r:60 E4:60 A4:60 B4:60
  C5:180 B4:60 A4:120 F4:120
  B4:180 A4:60 G#4:120 E4:120
  A4:120 E4:120 F4:60 E4:60 C4:120
  B3:60 A3:180 E3:120 G#3:120

# Drums in eighths, four bars: kick, hat, snare, hat, kick, kick, snare,
# hat; a snare run through the second half of the fourth.
channel 2 noise gain 11 pan 50 send 8
  90hz:14 r:46 15000hz:4 r:56 3000hz:16 r:44 15000hz:4 r:56 90hz:14 r:46 90hz:14 r:46 3000hz:16 r:44 15000hz:4 r:56
  90hz:14 r:46 15000hz:4 r:56 3000hz:16 r:44 15000hz:4 r:56 90hz:14 r:46 90hz:14 r:46 3000hz:16 r:44 15000hz:4 r:56
  90hz:14 r:46 15000hz:4 r:56 3000hz:16 r:44 15000hz:4 r:56 90hz:14 r:46 90hz:14 r:46 3000hz:16 r:44 15000hz:4 r:56
  90hz:14 r:46 15000hz:4 r:56 3000hz:16 r:44 15000hz:4 r:56 3000hz:10 r:20 3000hz:10 r:20 3300hz:10 r:20 3000hz:10 r:20 3600hz:10 r:20 3300hz:10 r:20 4000hz:10 r:20 4400hz:10 r:20

# The chords held, the lowest voice.
channel 3 saw gain 5 pan 30 send 35
  E3:192 E3:192 E3:96 F3:192 F3:192 F3:192 F3:192 F3:192 E3:192 E3:192
  E3:192 E3:192 E3:192 F3:192 F3:192 F3:96 D3:192 D3:192 D3:96 E3:192 E3:192
  E3:96 F3:192 F3:192 F3:96 D3:192 D3:192 D3:96 E3:192 E3:192 E3:192 E3:192
  E3:192 F3:192 F3:192 F3:96 E3:192 E3:192 E3:192 E3:192 E3:192 E3:192
  E3:192 E3:96

# An inner voice held on a tone each chord shares with the next where it
# can: A through Am F Dm, the G# of E, B through G and E.
channel 4 saw gain 5 pan 50 send 35
  A4:192 A4:192 A4:192 A4:192 A4:192 A4:192 A4:192 A4:96 G#4:192 G#4:192
  G#4:96 A4:192 A4:192 A4:192 A4:192 A4:192 B4:192 B4:192 B4:192 B4:192
  B4:192 A4:192 A4:192 A4:96 B4:192 B4:192 B4:192 B4:192 B4:192 A4:192
  A4:192 A4:192 A4:192 A4:192 B4:192 B4:192 B4:96 A4:192 A4:192 A4:96 B4:192
  B4:192 B4:86 r:10

# The chords held, the top voice.
channel 5 saw gain 5 pan 70 send 35
  C4:192 C4:192 C4:192 C4:192 C4:192 D4:192 D4:192 D4:96 B3:192 B3:192 B3:96
  C4:192 C4:192 C4:192 C4:192 C4:192 B3:192 B3:192 B3:192 B3:192 B3:192
  C4:192 C4:192 C4:96 B3:192 B3:192 B3:192 B3:192 B3:192 C4:192 C4:192 C4:96
  D4:192 D4:192 D4:96 B3:192 B3:192 B3:96 C4:192 C4:192 C4:96 B3:192 B3:192
  B3:96

# Arpeggio in eighths, rising and falling, on the left; an octave wider
# in the second half.
channel 6 saw gain 5 pan 20 send 30
  A3:60 C4:60 E4:60 A4:60 A4:60 E4:60 C4:60 A3:60
  F3:60 A3:60 C4:60 F4:60 F4:60 C4:60 A3:60 F3:60
  D4:60 F4:60 A4:60 D5:60 D5:60 A4:60 F4:60 D4:60
  E3:60 G#3:60 B3:60 E4:60 E4:60 B3:60 G#3:60 E3:60
  A3:60 C4:60 E4:60 A4:60 A4:60 E4:60 C4:60 A3:60
  F3:60 A3:60 C4:60 F4:60 F4:60 C4:60 A3:60 F3:60
  G3:60 B3:60 D4:60 G4:60 G4:60 D4:60 B3:60 G3:60
  E3:60 G#3:60 B3:60 E4:60 E4:60 B3:60 G#3:60 E3:60
  F3:60 A4:60 C4:60 F5:60 F4:60 C5:60 A3:60 F4:60
  G3:60 B4:60 D4:60 G5:60 G4:60 D5:60 B3:60 G4:60
  E3:60 G4:60 B3:60 E5:60 E4:60 B4:60 G3:60 E4:60
  A3:60 C5:60 E4:60 A5:60 A4:60 E5:60 C4:60 A4:60
  D4:60 F5:60 A4:60 D6:60 D5:60 A5:60 F4:60 D5:60
  G#3:60 B4:60 E4:60 G#5:60 G#4:60 E5:60 B3:60 G#4:60
  A3:60 C5:60 E4:60 A5:60 A4:60 E5:60 C4:60 A4:60
  E3:60 G#4:60 B3:60 E5:60 E4:60 B4:60 G#3:60 E4:60

# Arpeggio in quarters, falling, on the right.
channel 7 saw gain 5 pan 80 send 30
  A5:120 E5:120 C5:120 A4:120
  F5:120 C5:120 A4:120 F4:120
  D6:120 A5:120 F5:120 D5:120
  E5:120 B4:120 G#4:120 E4:120
  A5:120 E5:120 C5:120 A4:120
  F5:120 C5:120 A4:120 F4:120
  G5:120 D5:120 B4:120 G4:120
  E5:120 B4:120 G#4:120 E4:120
  F5:120 C5:120 A4:120 F4:120
  G5:120 D5:120 B4:120 G4:120
  E5:120 B4:120 G4:120 E4:120
  A5:120 E5:120 C5:120 A4:120
  D6:120 A5:120 F5:120 D5:120
  G#5:120 E5:120 B4:120 G#4:120
  A5:120 E5:120 C5:120 A4:120
  E5:120 B4:120 G#4:120 E4:120

# The tune's harmony, a third below.
channel 8 saw gain 5 pan 58 send 30
  E4:120 C5:120 C5:60 C5:60 A4:120
  G4:60 F4:180 r:60 A4:60 C5:60 F5:60
  D5:180 C5:60 A4:120 F4:120
  G#4:180 G#4:60 G#4:120 E4:120
  E4:120 C5:120 C5:60 C5:60 A4:120
  G4:60 F4:180 r:60 F5:60 A5:60 C6:60
  B5:180 G5:60 G5:120 D5:120
  E5:180 E5:60 B4:120 r:120
  A4:120 E5:120 F5:60 E5:60 C5:120
  B4:60 G4:180 r:60 B4:60 B4:60 D5:60
  G5:180 E5:60 E5:120 B4:120
  E5:180 E5:60 r:60 C5:60 E5:60 G5:60
  A5:180 G5:60 F5:120 D5:120
  G#5:180 E5:60 E5:120 B4:120
  E5:120 C5:120 C5:60 C5:60 A4:120
  G#4:60 E4:180 B3:120 E4:120

# A counter-line in halves.
channel 9 saw gain 5 pan 36 send 30
  E5:180 r:60 C5:180 r:60 C5:180 r:60 A4:180 r:60 A5:180 r:60 F5:180 r:60 B4:180 r:60 G#4:180 r:60
  E5:180 r:60 C5:180 r:60 C5:180 r:60 A4:180 r:60 D5:180 r:60 B4:180 r:60 B4:180 r:60 G#4:180 r:60
  C5:180 r:60 A4:180 r:60 D5:180 r:60 B4:180 r:60 B4:180 r:60 G4:180 r:60 E5:180 r:60 C5:180 r:60
  A5:180 r:60 F5:180 r:60 E5:180 r:60 B4:180 r:60 E5:180 r:60 C5:180 r:60 B4:180 r:60 G#4:180 r:60

# A high shimmer on D, one bar: the one tone that meets no chord here a
# semitone away.
channel 10 saw gain 5 pan 64 send 60
  D6:180 D6:180 D6:110 r:10

# A low answer in the fourth of every four bars: the motif's head on E.
channel 11 saw gain 10 pan 44 send 25
  r:180 r:180 r:180 r:180 r:180 r:180 r:180 r:180
  r:180 r:60 E3:54 r:6 B3:54 r:6 C4:54 r:6 B3:54 r:6

# The tune, sixteen bars.
channel 12 square gain 11 pan 50 send 30
  A4:112 r:8 E5:112 r:8 F5:54 r:6 E5:54 r:6 C5:112 r:8   # Am
  B4:60 A4:172 r:68 C5:60 E5:60 A5:60   # F
  F5:172 r:8 E5:60 D5:112 r:8 A4:112 r:8   # Dm
  B4:172 r:8 C5:60 B4:112 r:8 G#4:112 r:8   # E
  A4:112 r:8 E5:112 r:8 F5:54 r:6 E5:54 r:6 C5:112 r:8   # Am
  B4:60 A4:172 r:68 A5:60 C6:60 E6:60   # F
  D6:172 r:8 C6:60 B5:112 r:8 G5:112 r:8   # G
  G#5:180 G#5:52 r:8 E5:112 r:128   # E
  C5:112 r:8 G5:112 r:8 A5:60 G5:60 E5:112 r:8   # F
  D5:60 C5:172 r:68 D5:60 E5:60 G5:60   # G
  B5:172 r:8 A5:60 G5:112 r:8 E5:112 r:8   # Em
  A5:180 A5:52 r:68 E5:60 A5:60 B5:60   # Am
  C6:172 r:8 B5:60 A5:112 r:8 F5:112 r:8   # Dm
  B5:172 r:8 A5:60 G#5:112 r:8 E5:112 r:8   # E/G#
  A5:112 r:8 E5:112 r:8 F5:60 E5:60 C5:112 r:8   # Am
  B4:60 A4:172 r:8 E4:112 r:8 G#4:112 r:8   # E

# Bright plucks on the beats, a D over every chord, left; one bar.
channel 13 square25 gain 5 pan 24 send 0
  [ D6:10 r:110 ]x4

# Off-beat plucks on D, right; one bar.
channel 14 square12 gain 5 pan 76 send 0
  r:60 D5:12 r:108 D5:12 r:108 D5:12 r:108 D6:60

# Bells in the fourth of every four bars: the motif's head on E,
# three octaves over the low answer.
channel 15 square12 gain 9 pan 30 send 0
  r:180 r:180 r:180 r:180 r:180 r:180 r:180 r:180
  r:180 r:60 E6:20 r:40 B6:20 r:40 C7:20 r:40 B6:20 r:40

