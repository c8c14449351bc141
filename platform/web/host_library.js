// The imports host.cpp calls: each hands over to webHost
// (page_host.js). web_wait_frame is the one that may suspend the program
// (it is in ASYNCIFY_IMPORTS); every other call returns at once.
mergeInto(LibraryManager.library, {
  web_display: function (widthPtr, heightPtr) {
    var size = webHost.display();
    HEAP32[widthPtr >> 2] = size[0];
    HEAP32[heightPtr >> 2] = size[1];
  },
  web_window_create: function (title) { webHost.createWindow(UTF8ToString(title)); },
  web_window_place: function (width, height) { webHost.place(width, height); },
  web_window_show: function (shown) { webHost.show(shown !== 0); },
  web_window_set_title: function (title) { document.title = UTF8ToString(title); },
  web_window_destroy: function () { webHost.show(false); },
  web_next_event: function (codePtr, downPtr) { return webHost.nextEvent(codePtr, downPtr); },
  web_present: function (ptr, width, height) { webHost.present(ptr, width, height); },
  web_present_picture: function (ptr, width, height, stride, scale, full, edge, changed,
                                 changedFirst, changedCount, windowWidth, windowHeight) {
    return webHost.presentPicture(ptr, width, height, stride, scale, full, edge, changed !== 0,
                                  changedFirst, changedCount, windowWidth, windowHeight) ? 1 : 0;
  },
  web_picture_scale: function (width, height) { return webHost.pictureScale(width, height); },
  web_wait_frame: function (frameRan) {
    return Asyncify.handleSleep(function (wakeUp) { webHost.waitFrame(frameRan !== 0, wakeUp); });
  },
  web_audio_open: function (rate, channels) { return webHost.audioOpen(rate, channels); },
  web_audio_close: function () { webHost.audioClose(); },
  web_audio_wanted: function (discardPtr) { return webHost.audioWanted(discardPtr); },
  web_audio_feed: function (ptr, count) { webHost.audioFeed(ptr, count); },
  web_timestamp: function () { return Date.now() * 1000 + (performance.now() % 1) * 1000; },
  web_frame_begin: function () { webHost.frameBegin(); },
  web_frame_end: function () {},
});
