# BGM00: the silent track. No channel has notes; the scenes play it to stop
# the music (echoes of the previous track die away over it).
unit 40
