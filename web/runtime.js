// Runs one program's WebAssembly module (the "web" preset's bin/<program>.wasm)
// on a page's terminal, or in node for the tests. No dependencies.
//
// The program reads its keys through imports that wait (figures.read,
// figures.wait_input). A page cannot block, so the module is built
// suspendable there (wasm-opt --asyncify): a wait with nothing to give
// unwinds the program's stack into its own memory and returns to this
// driver, which calls the program again to rewind it once keys come.

const ENOSYS = 52; // WASI's "not implemented"
const EBADF = 8; // WASI's "bad descriptor"
const encoder = new TextEncoder();

// proc_exit's way out of the module, caught by runProgram.
class Exit {
  constructor(status) {
    this.status = status;
  }
}

// Each keyboard's typed bytes, not yet read, the wake-up of a wait, and
// what takes the interrupt key (Ctrl-C) instead of the program.
const typed = new WeakMap();
const interruptKey = 3;

// What the user types, as xterm.js's onData gives it; kept until the
// program reads it.
export class Keyboard {
  constructor() {
    typed.set(this, { bytes: [], wake: null, interrupt: null });
  }

  push(text) {
    const state = typed.get(this);
    for (const byte of encoder.encode(text)) {
      if (byte !== interruptKey || !state.interrupt?.()) {
        state.bytes.push(byte);
      }
    }
    state.wake?.();
  }
}

// Resolves at the keyboard's next push, or after timeoutMs (negative: never).
function whenTyped(keyboard, timeoutMs) {
  const state = typed.get(keyboard);
  return new Promise((resolve) => {
    const timer = timeoutMs >= 0 ? setTimeout(done, timeoutMs) : undefined;
    function done() {
      clearTimeout(timer);
      state.wake = null;
      resolve();
    }
    state.wake = done;
  });
}

// The status of a program the interrupt ended, as a shell gives it for
// SIGINT.
const interrupted = 130;

// How long the program runs before it lets the page go on (show what it
// wrote, take a key, a click on Stop), in milliseconds.
const slice = 100;

// Runs the module with argv `args`, its standard input `keyboard`, and
// `write` given each block it writes to standard output or error, in order
// (when `write` returns a promise, the program waits for it: the page's
// terminal is behind); resolves with its exit status. The interrupt key, or
// `signal` (an AbortSignal) aborting, ends the program as the interrupt
// ends it on a terminal: at once, with nothing more written.
//
// `step` (web/stepper.js), for a stepped run: the program's figure is built
// to report each console call (frame/web/step.hpp); step.call(line, values)
// is told of each before it is made, and step.input() when the program then
// waits for keys; either may return a promise, which the program waits for.
export async function runProgram({ module, args, keyboard, write, signal, step }) {
  if (!(module instanceof WebAssembly.Module)) {
    module = await WebAssembly.compile(module);
  }
  let exports; // the instance's, once made
  let waiting = null; // while the program is unwound: what it waits for
  let area = 0; // where its stack is kept meanwhile
  let ended = null; // the status the interrupt gave it
  let raw = false; // the key wait's mode: the interrupt key is a key there
  let ran = performance.now(); // when it last took the page over
  const memory = () => exports.memory.buffer;
  const view = () => new DataView(memory());
  const argvBytes = args.map((arg) => encoder.encode(`${arg}\0`));

  // A waiting import: its answer now when `ready()`, else the program is
  // unwound until `later()` resolves and then rewound into the import again,
  // which answers then.
  function wait(ready, answer, later) {
    if (exports.asyncify_get_state() === 2) {
      exports.asyncify_stop_rewind(); // back from the wait: answer
      return answer();
    }
    if (ended !== null) {
      throw new Exit(ended);
    }
    if (ready()) {
      return answer();
    }
    waiting = later();
    area = exports.figures_suspend_area();
    exports.asyncify_start_unwind(area);
    return 0;
  }

  const keys = typed.get(keyboard);
  const bytes = keys.bytes;
  let endWait; // ends a wait for the stepper too
  const interruptedWait = new Promise((resolve) => {
    endWait = resolve;
  });
  function interrupt() {
    if (ended === null) {
      ended = interrupted;
      keys.wake?.(); // a wait for keys ends too
      endWait();
    }
  }
  if (signal?.aborted) {
    return interrupted;
  }
  keys.interrupt = () => !raw && (interrupt(), true);
  signal?.addEventListener('abort', interrupt);
  const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));
  // A wait for keys in a stepped run waits first for the stepper (null when
  // it holds nothing back); once rewound, the import answers as it would.
  const heldBack = () => {
    if (!step || exports.asyncify_get_state() === 2) return null;
    const held = step.input();
    return held instanceof Promise ? Promise.race([held, interruptedWait]) : null;
  };
  const after = (held, then) => (held ? held.then(then) : then());
  const figures = {
    // Standard output and error: a copy, as the memory is the program's.
    // Then the program waits while the page's terminal is behind, and lets
    // the page go on when it has run for a slice.
    write: (fd, pointer, size) => {
      let behind;
      wait(
        () => {
          behind = write(new Uint8Array(memory(), pointer, size).slice());
          return !(behind instanceof Promise) && performance.now() - ran < slice;
        },
        () => 0,
        () => behind ?? nextTurn(),
      );
    },
    key_mode: (isRaw) => {
      raw = isRaw !== 0;
    },
    read: (pointer, size) => {
      const held = heldBack();
      return wait(
        () => !held && bytes.length > 0,
        () => {
          const taken = bytes.splice(0, size);
          new Uint8Array(memory(), pointer, taken.length).set(taken);
          return taken.length;
        },
        () => after(held, () => (bytes.length > 0 ? undefined : whenTyped(keyboard, -1))),
      );
    },
    wait_input: (timeoutMs) => {
      const held = heldBack();
      return wait(
        () => !held && (bytes.length > 0 || timeoutMs === 0),
        () => (bytes.length > 0 ? 1 : 0),
        () =>
          after(held, () =>
            bytes.length > 0 || timeoutMs === 0 ? undefined : whenTyped(keyboard, timeoutMs),
          ),
      );
    },
    // Step mode (the calls below are the stepped figure's only).
    stepping: () => (step ? 1 : 0),
    step: (line, pointer, count) => {
      let later;
      wait(
        () => {
          later = step.call(line, new Int32Array(memory(), pointer, count).slice());
          return !(later instanceof Promise);
        },
        () => 0,
        () => Promise.race([later, interruptedWait]),
      );
    },
    now: () => performance.now(),
  };

  // What the C library asks of the system; anything else is not there.
  const wasi = {
    args_sizes_get(countAt, sizeAt) {
      view().setUint32(countAt, args.length, true);
      view().setUint32(sizeAt, argvBytes.reduce((sum, arg) => sum + arg.length, 0), true);
      return 0;
    },
    args_get(pointersAt, stringsAt) {
      for (const [i, arg] of argvBytes.entries()) {
        view().setUint32(pointersAt + 4 * i, stringsAt, true);
        new Uint8Array(memory(), stringsAt, arg.length).set(arg);
        stringsAt += arg.length;
      }
      return 0;
    },
    environ_sizes_get(countAt, sizeAt) {
      view().setUint32(countAt, 0, true);
      view().setUint32(sizeAt, 0, true);
      return 0;
    },
    environ_get: () => 0,
    clock_time_get(id, precision, timeAt) {
      const ms = id === 0 ? Date.now() : performance.now(); // realtime, else monotonic
      view().setBigUint64(timeAt, BigInt(Math.round(ms * 1e6)), true);
      return 0;
    },
    fd_write(fd, iovsAt, count, writtenAt) {
      if (fd !== 1 && fd !== 2) {
        return EBADF;
      }
      let total = 0;
      for (let i = 0; i < count; i++) {
        const at = view().getUint32(iovsAt + 8 * i, true);
        const size = view().getUint32(iovsAt + 8 * i + 4, true);
        write(new Uint8Array(memory(), at, size).slice());
        total += size;
      }
      view().setUint32(writtenAt, total, true);
      return 0;
    },
    random_get(at, size) {
      crypto.getRandomValues(new Uint8Array(memory(), at, size));
      return 0;
    },
    proc_exit(status) {
      throw new Exit(status);
    },
  };
  const imports = {
    figures,
    wasi_snapshot_preview1: new Proxy(wasi, { get: (known, name) => known[name] ?? (() => ENOSYS) }),
  };

  exports = (await WebAssembly.instantiate(module, imports)).exports;
  try {
    for (;;) {
      exports._start(); // runs until the end (0) or a wait
      if (waiting === null) {
        return 0;
      }
      exports.asyncify_stop_unwind();
      await waiting;
      waiting = null;
      if (ended !== null) {
        return ended; // not rewound: it ends where it waited
      }
      ran = performance.now();
      exports.asyncify_start_rewind(area);
    }
  } catch (error) {
    if (error instanceof Exit) {
      return error.status;
    }
    throw error;
  } finally {
    keys.interrupt = null;
    signal?.removeEventListener('abort', interrupt);
  }
}
