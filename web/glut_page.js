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
  glutPostRedisplay__deps: ['$GLUT', '$pageMainLoopIteration'],
  glutPostRedisplay: function() {
    if (GLUT.displayFunc && !GLUT.requestedAnimationFrame) {
      GLUT.requestedAnimationFrame = true;
      setTimeout(function() {
        GLUT.requestedAnimationFrame = false;
        pageMainLoopIteration(function() {
          {{{ makeDynCall('v', 'GLUT.displayFunc') }}}();
        });
      }, 0);
    }
  },

  // Runs `func` as one iteration of emscripten's main loop, as emscripten's GLUT runs its
  // display function: not after the program has aborted, between the page's pre- and
  // post-iteration hooks, with the program's exit and errors handled. Emscripten 3.1.6
  // (Debian 12, Ubuntu 24.04) keeps its main loop in Browser.mainLoop; emscripten moved it into
  // a library object of its own, MainLoop ($MainLoop), before 3.1.69 (Debian 13). Chosen when
  // the page is linked, by whether emscripten's JavaScript library has $MainLoop (its library
  // preprocessor sees the library loaded so far), which holds for any version between too.
  // (3.1.69 warns at the link that $MainLoop is internal to emscripten: it is, hence the choice.)
#if LibraryManager.library.$MainLoop
  $pageMainLoopIteration__deps: ['$MainLoop'],
  $pageMainLoopIteration: function(func) {
    MainLoop.runIter(func);
  },
#else
  $pageMainLoopIteration__deps: ['$Browser'],
  $pageMainLoopIteration: function(func) {
    Browser.mainLoop.runIter(func);
  },
#endif

  // exit() ends the program for good, as it ends the process on the desktop: the runtime shuts
  // down (GLUT takes its event listeners off the page), nothing more is drawn, and the page
  // hears of it through Module.onExit. Without this, GLUT's pending timer would keep the
  // runtime, and the drawing, going after exit(). It does what emscripten_force_exit does. In
  // emscripten 3.1.6 (Debian 12) that calls the runtime's exit, not this one, and is called
  // here; in 3.1.69 (Debian 13) it calls this exit() (so calling it here would recurse until
  // the stack ran out), and its two steps are taken here instead: the runtime's keep-alive
  // cleared, then exitJS, the runtime's exit. Chosen when the page is linked, by whether
  // emscripten's JavaScript library has those two.
#if LibraryManager.library.$exitJS && LibraryManager.library._emscripten_runtime_keepalive_clear
  exit__deps: ['$exitJS', '_emscripten_runtime_keepalive_clear'],
  exit: function(status) {
    __emscripten_runtime_keepalive_clear();
    exitJS(status);
  },
#else
  exit__deps: ['emscripten_force_exit'],
  exit: function(status) {
    _emscripten_force_exit(status);
  },
#endif
});
