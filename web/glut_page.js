// GLUT in a web page: the three places where emscripten's GLUT does not fit a page that the
// viewer fills. Linked with --js-library; these definitions take the place of emscripten's own.
mergeInto(LibraryManager.library, {
  // The canvas fills the browser window already, and follows its size. Browsers allow real
  // full screen only on a user gesture, which the page offers; emscripten's version would ask
  // without one, be refused, and leave the canvas moved into an element of its own.
  glutFullScreen: function() {},

  // A redisplay request draws as soon as the page's event loop is free, as freeglut draws once
  // its loop is free; requests made meanwhile merge into that one redraw. Emscripten's version
  // waits for the browser's next animation frame, which adds up to a display refresh (17 ms
  // at 60 Hz) to every 50 ms period of the program's timer: some 17 frames a second, not 20.
  // The browser shows what was drawn at its next refresh either way.
  glutPostRedisplay__deps: ['$GLUT', '$Browser'],
  glutPostRedisplay: function() {
    if (GLUT.displayFunc && !GLUT.requestedAnimationFrame) {
      GLUT.requestedAnimationFrame = true;
      setTimeout(function() {
        GLUT.requestedAnimationFrame = false;
        Browser.mainLoop.runIter(function() {
          {{{ makeDynCall('v', 'GLUT.displayFunc') }}}();
        });
      }, 0);
    }
  },

  // exit() ends the program for good, as it ends the process on the desktop: the runtime shuts
  // down (GLUT takes its event listeners off the page), nothing more is drawn, and the page
  // hears of it through Module.onExit. Without this, GLUT's pending timer would keep the
  // runtime, and the drawing, going after exit().
  exit__deps: ['emscripten_force_exit'],
  exit: function(status) {
    _emscripten_force_exit(status);
  },
});
