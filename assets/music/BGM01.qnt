# BGM01: the second level. A minor, a waltz at 150 beats a minute: a beat
# is 4 units of 100 ms, a bar of 3/4 is 12. A unit's breath, eight bars,
# then three units of brush: 100 units, 10.0 s, so that the level's end
# (10 s, and up to one 85 ms block more before the output takes the next
# track) always falls on the breath that opens the loop, never on its
# first notes. The motif opens it (A E F-E | C B-A, bars 1-2, heard again
# after every collision); the answer climbs over G and F to the top A and
# falls down the dominant. A narrow pulse sits below zero by half or three
# quarters of its gain for as long as it sounds, so the tune and the bass
# are single plucks, high and panned apart, that take turns with the drums
# (a hocket: one voice at a time, each at full weight).
unit 100

# Crash on the first downbeat, then the waltz: kick on one, brush on two;
# bar 2 is kicks on one and three; bar 4 turns over in a rising brush;
# bar 8 is two kicks and a high brush, and the pickup brushes through.
channel 0 noise gain 15 pan 50 send 25
  r:1
  800hz:4 600hz:1 r:7                               # crash
  60hz:1 r:5 60hz:1 r:5                              # bar 2
  60hz:1 r:3 600hz:3 r:5
  60hz:1 r:3 500hz:2 650hz:2 800hz:1 r:3           # bar 4 fill
  60hz:1 r:3 600hz:3 r:5
  60hz:1 r:3 600hz:1 r:3 600hz:1 r:3                # bar 6: brush on three
  60hz:1 r:3 600hz:3 r:5
  60hz:1 r:1 60hz:1 r:3 800hz:1 r:5                 # bar 8
  500hz:3                                            # the pickup

# The tune, a pluck a note.
channel 1 square25 gain 61 pan 15 send 0
  r:1
  A4:1 r:3 E5:1 r:3 F5:1 r:1 E5:1 r:1      # Am: the motif
  C5:1 r:3 B4:1 A4:1 r:10                  #     C B-A
  D5:1 r:3 B4:1 r:19                       # G
  C5:1 r:3 A5:1 r:15                       # F: up to the top A
  G#5:1 r:3 E5:1 r:22                      # E

# The bass: a pluck on each downbeat of the odd bars, and the fifth.
channel 2 square12 gain 45 pan 85 send 0
  r:3 A2:1 r:11 E3:1 r:11 G2:1 r:23
  F2:1 r:23 E2:1 r:5 G#2:1 r:5 B2:1 r:12
