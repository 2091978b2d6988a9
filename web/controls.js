// The on-screen controls: a button for each key of the viewer, for touch screens. A button sends
// the key named by its data-key attribute as the browser names keys, as the browser's own key
// events, through the same path as a key of a keyboard: a tap is a key pressed and released;
// an arrow held down repeats as a held key does. The controls show by themselves where the main
// pointer is a finger, or at the first touch; the note's "On-screen controls" button shows or
// hides them anywhere. They fade while untouched, and come back at a touch. While the viewer
// cannot take keys (its start failed: page.js says so through window.robotControls), they, their
// button and the note's line about keys are hidden.
'use strict';

(function () {
  const controls = document.getElementById('controls');
  const toggle = document.getElementById('toggle-controls');

  // keyCode of each key, which emscripten's GLUT reads (the letters': their upper-case codes).
  const keyCodes = { Escape: 27, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40 };
  // A held arrow repeats after this many ms, then every repeatMs ms, as a keyboard's keys do
  // with common settings. Letter keys and Esc do not repeat: a tap is what they are for.
  const repeatDelayMs = 500;
  const repeatMs = 33;
  // Untouched for this long, the controls fade (but still work).
  const fadeMs = 6000;

  // Sends the key event `type` for `key`, as the browser sends a keyboard's, to the element that
  // keys go to: the viewer's canvas.
  function sendKey(type, key, repeat) {
    const letter = key.length === 1;
    const code = letter ? key.toUpperCase().charCodeAt(0) : keyCodes[key];
    const init = {
      key, code: letter ? `Key${key.toUpperCase()}` : key, repeat, bubbles: true,
      cancelable: true, composed: true, view: window,
      keyCode: type === 'keypress' ? key.charCodeAt(0) : code,
      which: type === 'keypress' ? key.charCodeAt(0) : code,
      charCode: type === 'keypress' ? key.charCodeAt(0) : 0,
    };
    const target = document.getElementById('viewer');
    target.dispatchEvent(new KeyboardEvent(type, init));
  }

  // A key going down (again, when `repeat`): keydown, and keypress for a character.
  function keyDown(key, repeat) {
    sendKey('keydown', key, repeat);
    if (key.length === 1) {
      sendKey('keypress', key, repeat);
    }
  }

  // The buttons held down: button -> { pointer, timer }.
  const held = new Map();

  function press(button, pointer) {
    const key = button.dataset.key;
    button.classList.add('held');
    keyDown(key, false);
    let timer = 0;
    if (key.startsWith('Arrow')) {
      timer = setTimeout(function again() {
        keyDown(key, true);
        held.get(button).timer = setTimeout(again, repeatMs);
      }, repeatDelayMs);
    }
    held.set(button, { pointer, timer });
  }

  function release(button) {
    const state = held.get(button);
    if (!state) {
      return;
    }
    clearTimeout(state.timer);
    held.delete(button);
    button.classList.remove('held');
    sendKey('keyup', button.dataset.key, false);
  }

  // Buttons pressed by a pointer (finger, mouse, pen) act at once and for as long as they are
  // held; the click that follows is theirs. A click without a press before it (a screen reader's,
  // or Enter or Space on a focused button) is a tap.
  const pressedByPointer = new WeakSet();
  for (const button of controls.querySelectorAll('button[data-key]')) {
    button.addEventListener('pointerdown', (event) => {
      // Neither focus nor text selection moves to the button; the keys keep going to the page.
      event.preventDefault();
      if (held.has(button)) {
        return;
      }
      button.setPointerCapture(event.pointerId);
      pressedByPointer.add(button);
      press(button, event.pointerId);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      button.addEventListener(type, (event) => {
        const state = held.get(button);
        if (state && state.pointer === event.pointerId) {
          release(button);
        }
      });
    }
    button.addEventListener('click', () => {
      if (pressedByPointer.has(button)) {
        pressedByPointer.delete(button);
        return;
      }
      press(button, null);
      release(button);
    });
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // Shown, while the viewer can take keys: the user's choice from the note's button once made;
  // until then, where the main pointer is a finger, or once the page has been touched.
  const coarse = window.matchMedia('(pointer: coarse)');
  let usable = true;
  let chosen = null;
  let touched = false;
  function update() {
    const shown = usable && (chosen !== null ? chosen : coarse.matches || touched);
    const changed = shown === controls.hidden;
    controls.hidden = !shown;
    toggle.hidden = !usable;
    document.body.classList.toggle('without-keys', !usable);
    document.body.classList.toggle('with-controls', shown);
    document.body.classList.toggle('without-controls', !shown);
    toggle.setAttribute('aria-pressed', String(shown));
    if (changed && shown) {
      wake();
    }
    if (changed && !shown) {
      for (const button of [...held.keys()]) {
        release(button);
      }
    }
  }

  let fadeTimer = 0;
  function wake() {
    controls.classList.remove('faded');
    clearTimeout(fadeTimer);
    fadeTimer = setTimeout(() => controls.classList.add('faded'), fadeMs);
  }

  toggle.addEventListener('click', () => {
    chosen = controls.hidden;
    update();
  });
  coarse.addEventListener('change', update);
  // Whether the viewer can take keys (page.js): not after its start failed, until it starts
  // again.
  window.robotControls = {
    setUsable(value) {
      usable = value;
      update();
    },
  };
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') {
      touched = true;
      update();
      wake();
    }
  }, true);
  update();
})();
