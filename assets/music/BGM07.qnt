# BGM07: the house and the ending. A major, the motif come home: 120 ms
# units, one a sixteenth, a quarter 480 ms. Eight bars, 128 units
# (15.4 s). Chords A F#m D E | A D E A. The song opens with the motif in
# major (A E F#-E C# | B-A) and closes on it rising to the high A; plucked
# bass on one and three, a music-box pluck on the off-beats, and brushes
# that turn over at the end of each four bars.
unit 120

# Brushes: a soft kick on one, a brush on three; bars 4 and 8 turn over.
channel 0 noise gain 12 pan 50 send 25
  [ 90hz:1 r:7 2000hz:1 r:7 ]x3
  90hz:1 r:7 2000hz:1 r:1 2400hz:1 r:1 2000hz:1 2800hz:1 r:2
  [ 90hz:1 r:7 2000hz:1 r:7 ]x3
  90hz:1 r:7 2000hz:1 r:1 2400hz:1 r:1 2800hz:1 r:3

# The song, eight bars.
channel 1 square gain 15 pan 46 send 40
  A4:4 E5:4 F#5:2 E5:2 C#5:4        # A:   the motif, in major
  B4:2 A4:6 r:4 C#5:2 E5:2          # F#m: B-A
  F#5:4 D5:4 E5:2 D5:2 B4:4         # D
  A4:2 G#4:6 r:4 B4:2 D5:2          # E
  C#5:4 E5:4 F#5:2 E5:2 A5:4        # A:   the motif again, up to the top A
  F#5:6 E5:2 D5:2 C#5:2 D5:2 F#5:2  # D
  E5:4 C#5:2 B4:2 E5:4 G#4:4        # E
  A4:8 E4:2 A4:2 r:4                # A

# Bass plucks on one and three.
channel 2 square12 gain 17 pan 85 send 0
  A2:1 r:7 E2:1 r:7   F#2:1 r:7 C#3:1 r:7   D2:1 r:7 A2:1 r:7   E2:1 r:7 B2:1 r:7
  A2:1 r:7 C#3:1 r:7  D2:1 r:7 F#2:1 r:7    E2:1 r:7 G#2:1 r:7  A2:1 r:7 A2:1 r:7

# The music box: off-beat plucks of the chord, left.
channel 3 square25 gain 10 pan 0 send 0
  r:2 C#5:1 r:3 E5:1 r:3 A5:1 r:5
  r:2 C#5:1 r:3 F#5:1 r:3 A5:1 r:5
  r:2 D5:1 r:3 F#5:1 r:3 A5:1 r:5
  r:2 B4:1 r:3 E5:1 r:3 G#5:1 r:3 E5:1 r:1
  r:2 C#5:1 r:3 E5:1 r:3 A5:1 r:5
  r:2 D5:1 r:3 F#5:1 r:3 A5:1 r:5
  r:2 B4:1 r:3 E5:1 r:3 G#5:1 r:5
  r:2 C#6:1 r:3 A5:1 r:3 E5:1 r:5
