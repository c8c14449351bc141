# BGM01: the second level. A minor, a waltz at 150 beats a minute: a beat
# is 4 units of 100 ms, a bar of 3/4 is 12. Eight bars, two units of
# brush and three of breath: 101 units, 10.1 s, so that the level's end
# (10 s, and up to one 85 ms block more before the output takes the next
# track) always falls on the breath that closes the loop, never on its
# first notes. It opens on a strong downbeat, the crash, the kick, the
# tune's A and the bass's A together, so the cut of level 1 is heard as
# this level's start. The motif opens the tune (A E F-E | C B-A, bars 1-2,
# heard again after every collision); the tune then climbs over F to the
# top A, turns on the leading note over E, rises to the high D over D
# minor and comes home; the bass walks the waltz under it, the root on one
# and the chord on two and three, and leads with an F# into level 3's B.
#
# The tonal parts are narrow pulses, which sit below zero by about half
# (quarter pulse) or three quarters (eighth pulse) of their gain while
# they sound: the tune hard left and the bass hard right put that offset
# on opposite sides, each well inside 0.2 of full scale, which a playback
# chain's coupling takes away unheard.
unit 100

# Crash and kick on the first downbeat, then the waltz: kick on one, brush
# on two (held) and three; bar 2 is kicks on one and three; bar 4 turns
# over in a rising brush; bar 8 is two kicks and a high brush, and the
# pickup brushes through. The brushes echo at 30 %, so no gap of the
# waltz falls silent.
channel 0 noise gain 11 pan 50 send 30
  650hz:4 450hz:4 400hz:4                              # crash, brushes held
  110hz:1 r:7 110hz:1 r:3                              # bar 2
  110hz:1 r:3 400hz:4 450hz:2 r:2
  110hz:1 r:1 300hz:2 400hz:2 500hz:2 650hz:1 r:3      # bar 4 fill
  110hz:1 r:3 400hz:8                                  # bar 5
  110hz:1 r:3 400hz:8                                  # bar 6
  110hz:1 r:3 400hz:8
  110hz:1 r:11                                         # bar 8
  400hz:2 r:3                                          # the pickup, the breath

# The tune: the motif, the climb over F to the top A, the leading note
# over E, up to the high D over D minor, home to A, and up the scale of
# level 3's B minor to its F#, resting through the breath.
channel 1 square25 gain 21 pan 0 send 6
  A4:4 E5:4 F5:2 E5:2                      # Am: the motif
  C5:4 B4:2 A4:6                           #     C B-A
  C5:2 F5:2 A5:6 G5:2                      # F: the top A
  G#5:4 E5:2 D5:2 B4:4                     # E: the leading note
  C5:4 E5:4 C6:4                           # Am
  D6:4 A5:4 F5:4                           # Dm: the high D
  E5:4 D5:2 B4:2 G#4:4                     # E
  A4:4 B4:2 C#5:2 D5:2 F#5:3 r:4          # F#m: up into level 3's key, and the breath

# The bass: the root on one, the chord held over two and three; bar 8
# turns to an F# under the tune's rising scale, the fifth of level 3's
# B minor.
channel 2 square12 gain 15 pan 85 send 0
  A2:4 E3:8     A2:4 C3:8
  F2:4 C3:8     E2:4 B2:8
  A2:4 E3:8     D3:4 A3:8
  E2:4 G#3:8    A2:4 F#3:12 r:1
