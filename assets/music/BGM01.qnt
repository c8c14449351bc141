# BGM01: the second level. A minor, a waltz at 150 beats a minute: a beat
# is 4 units of 100 ms, a bar of 3/4 is 12. Eight bars, three units of
# brush and a unit's breath: 101 units, 10.1 s, so that the level's end
# (10 s, and up to one 85 ms block more before the output takes the next
# track) always falls on the breath that closes the loop, never on its
# first notes, and the crash that opens it sounds the moment the level
# begins, over the click of level 1's sine cut off. The motif opens it (A E F-E | C B-A, bars 1-2, heard again
# after every collision); the top A answers over F and the leading note
# over E. A narrow pulse sits below zero by half or three quarters of its
# gain for as long as it sounds, and this level has no other tonal
# waveform: the tune and the bass are single plucks, few and panned apart
# (the tune left, the bass right), taking turns with the drums, so that
# neither side of the output drifts more than 0.015 off zero. That holds
# the level under its loudness: about 12 LU under level 1's sines with
# the tune 3 dB over the kit, where matching level 1 would need the
# plucks three times as strong, or the kit over the tune.
unit 100

# Crash on the first downbeat, then the waltz: kick on one, brush on two
# (held) and three; bar 2 is kicks on one and three; bar 4 turns over in a
# rising brush; bar 6 brushes two and three short; bar 8 is two kicks and
# a high brush, and the pickup brushes through.
channel 0 noise gain 6 pan 50 send 25
  650hz:4 450hz:1 r:3 450hz:1 r:3                      # crash
  60hz:1 r:5 60hz:1 r:5                                # bar 2
  60hz:1 r:3 450hz:3 r:1 450hz:1 r:3
  60hz:1 r:3 400hz:2 500hz:2 650hz:1 r:3               # bar 4 fill
  60hz:1 r:3 450hz:3 r:1 450hz:1 r:3
  60hz:1 r:3 450hz:1 r:3 450hz:1 r:3
  60hz:1 r:3 450hz:3 r:1 450hz:1 r:3
  60hz:1 r:1 60hz:1 r:3 650hz:1 r:5                    # bar 8
  400hz:3                                              # the pickup
  r:2

# The tune, a pluck a note: the motif, then the top A over F and the
# leading note over E.
channel 1 square25 gain 31 pan 5 send 0
  A4:1 r:3 E5:1 r:3 F5:1 r:1 E5:1 r:1      # Am: the motif
  C5:1 r:3 B4:1 A4:1 r:34                  #     C B-A
  A5:1 r:23                                # F: the top A
  G#5:1 r:22                               # E
  r:2

# The bass: a pluck after the downbeats of the odd bars, then the fifth.
channel 2 square12 gain 25 pan 95 send 0
  r:2 A2:1 r:11 E3:1 r:11 G2:1 r:23
  F2:1 r:23 E2:1 r:5 G#2:1 r:5 B2:1 r:14
