# BGM01: the second level. A minor, a waltz at 150 beats a minute: a beat
# is 4 units of 100 ms, a bar of 3/4 is 12. Eight bars, two units of
# brush and three of breath: 101 units, 10.1 s, so that the level's end
# (10 s, and up to one 85 ms block more before the output takes the next
# track) always falls on the breath that closes the loop, never on its
# first notes, and the crash that opens it sounds the moment the level
# begins, over the click of level 1's sine cut off. The motif opens it
# (A E F-E | C B-A, bars 1-2, heard again after every collision); the top
# A answers over F and the leading note over E.
#
# A narrow pulse sits below zero by about half (quarter pulse) or three
# quarters (eighth pulse) of its gain for as long as it sounds, and this
# level has no other tonal waveform, so its loudness is bounded by its
# offset: the tune is nine plucks hard left and the bass four hard right,
# each side of the output within about 0.012 of zero from the pulses
# alone, leaving room for the noise table's own offset, which moves with
# the seed of every run. Strong, few plucks are louder for the same offset
# than many soft ones (loudness grows with the gain squared, the offset
# with the gain); the bass plucks its E and F an octave up, where the ear
# weighs them more. That puts the level near -20 LUFS, some 13 LU under
# level 1's sines (quillar-music --frontier shows how loudness and offset
# rise together), with the tune and the bass each over the brushes.
unit 100

# Crash on the first downbeat, then the waltz: kick on one, brush on two
# (held) and three; bar 2 is kicks on one and three; bar 4 turns over in a
# rising brush; bar 6 swishes on the off-beats between short brushes; bar 8
# is two kicks and a high brush, and the pickup brushes through. Kicks of
# 110 Hz read more of the noise table than lower ones and hold its offset
# down; the brushes echo at 30 %, enough that no gap of the waltz falls
# silent.
channel 0 noise gain 5 pan 50 send 30
  650hz:3 r:1 450hz:1 r:3 450hz:1 r:3                  # crash
  110hz:1 r:7 110hz:1 r:3                                # bar 2
  110hz:1 r:3 400hz:3 r:1 450hz:1 r:3
  110hz:1 r:1 300hz:2 400hz:2 500hz:2 650hz:1 r:3       # bar 4 fill
  110hz:1 r:3 400hz:3 r:1 450hz:1 r:3
  110hz:1 r:1 300hz:1 r:1 450hz:1 r:1 300hz:1 r:1 450hz:1 r:3   # bar 6
  110hz:1 r:3 400hz:3 r:1 450hz:1 r:3
  110hz:1 r:1 110hz:1 r:3 650hz:1 r:5                    # bar 8
  400hz:2                                              # the pickup
  r:3

# The tune, a pluck a note: the motif, then the top A over F and the
# leading note over E.
channel 1 square25 gain 27 pan 0 send 0
  A4:1 r:3 E5:1 r:3 F5:1 r:1 E5:1 r:1      # Am: the motif
  C5:1 r:3 B4:1 A4:1 r:34                  #     C B-A
  A5:1 r:23                                # F: the top A
  G#5:1 r:22                               # E
  r:2

# The bass: a pluck after the first downbeat, then the fifth leading into
# bar 3, the F under the top A and the E under the leading note.
channel 2 square12 gain 41 pan 100 send 0
  r:2 A2:1 r:19 E3:1 r:27 F3:1 r:23 E2:1 r:26
