// GLUT in a web page: the places where emscripten's GLUT does not fit a page that the viewer
// fills, or starts it later than it could. Linked with --js-library; these definitions take the
// place of emscripten's own.
mergeInto(LibraryManager.library, {
  // The canvas fills the browser window already, and follows its size. Browsers allow real
  // full screen only on a user gesture, which the page offers; emscripten's version would ask
  // without one, be refused, and leave the canvas moved into an element of its own.
  glutFullScreen: function() {},

  // The window's WebGL context is made while the program downloads and compiles, not when main
  // creates the window: making a context is the longest step of the program's start-up (tens of
  // milliseconds here, hundreds on a busy machine), and the page is idle meanwhile. It is made
  // at the size the canvas is shown at, in device pixels, so that its drawing buffer need not be
  // made again when the window gets its size (GLUT's main loop gives the program the canvas's
  // size at its start); and with the attributes that emscripten's glutCreateWindow derives from
  // GLUT's initial display mode, double-buffered RGB with a depth buffer, the mode robot asks
  // for (no alpha, stencil or multisampling). glutCreateWindow then takes it
  // (-sGL_PREINITIALIZED_CONTEXT). In a task of its own after the page's next paint, so that
  // the download starts first and the page is painted (its note shown) before the main thread
  // waits for the context.
  glutCreateWindow__postset: 'requestAnimationFrame(function() { setTimeout(function() {' +
    '  var canvas = Module["canvas"];' +
    '  if (!canvas || Module.ctx || Module["preinitializedWebGLContext"]) return;' +
    '  var ratio = window.devicePixelRatio || 1;' +
    '  canvas.width = Math.round(canvas.clientWidth * ratio) || canvas.width;' +
    '  canvas.height = Math.round(canvas.clientHeight * ratio) || canvas.height;' +
    '  var mode = GLUT.initDisplayMode;' +
    '  Module["preinitializedWebGLContext"] = canvas.getContext("webgl", {' +
    '    antialias: (mode & 0x0080) != 0, depth: (mode & 0x0010) != 0,' +
    '    stencil: (mode & 0x0020) != 0, alpha: (mode & 0x0008) != 0 });' +
    '}, 0); });',

  // The window's size is the canvas's, which fills the browser window: the size asked for is
  // kept, for glutGet, and the canvas is left as it is (resizing it would make its drawing
  // buffer again, and the page resizes it to the window anyway).
  glutInitWindowSize__deps: ['$GLUT'],
  glutInitWindowSize: function(width, height) {
    GLUT.initWindowWidth = width;
    GLUT.initWindowHeight = height;
  },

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
