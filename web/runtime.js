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
class Exit extends Error {
  constructor(status) {
    super(`exit ${status}`);
    this.name = 'Exit';
    this.status = status;
  }
}

// What asyncify_get_state() answers (wasm-opt's Asyncify pass).
const Asyncify = Object.freeze({ normal: 0, unwinding: 1, rewinding: 2 });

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

// One run of a module: the state the waiting imports share, the imports,
// and the loop that calls the program again after each wait.
class Process {
  constructor({ args, keyboard, write, onKeyWait, onRowCount, step }) {
    this.args = args;
    this.argvBytes = args.map((arg) => encoder.encode(`${arg}\0`));
    this.keyboard = keyboard;
    this.keys = typed.get(keyboard);
    this.output = write;
    this.onKeyWait = onKeyWait;
    this.onRowCount = onRowCount;
    this.step = step; // the stepper of a stepped run
    this.exports = null; // the instance's, once made
    this.waiting = null; // while the program is unwound: what it waits for
    this.area = 0; // where its stack is kept meanwhile
    this.ended = null; // the status the interrupt gave it
    this.raw = false; // the key wait's mode: the interrupt key is a key there
    this.ran = performance.now(); // when it last took the page over
    // Resolves at the interrupt: it ends a wait for the stepper too.
    this.interrupted = new Promise((resolve) => {
      this.endHeldWait = resolve;
    });
  }

  memory() {
    return this.exports.memory.buffer;
  }

  view() {
    return new DataView(this.memory());
  }

  // Ends the program where it is, as the interrupt does; a wait for keys
  // ends too.
  interrupt() {
    if (this.ended === null) {
      this.ended = interrupted;
      this.keys.wake?.();
      this.endHeldWait();
    }
  }

  // A waiting import: its answer now when `ready()`, else the program is
  // unwound until `later()` resolves and then rewound into the import again,
  // which answers then.
  wait(ready, answer, later) {
    const exports = this.exports;
    if (exports.asyncify_get_state() === Asyncify.rewinding) {
      exports.asyncify_stop_rewind(); // back from the wait: answer
      return answer();
    }
    if (this.ended !== null) {
      throw new Exit(this.ended);
    }
    if (ready()) {
      return answer();
    }
    this.waiting = later();
    this.area = exports.figures_suspend_area();
    exports.asyncify_start_unwind(this.area);
    return 0;
  }

  // A wait for keys in a stepped run waits first for the stepper (null when
  // it holds nothing back); once rewound, the import answers as it would.
  heldBack() {
    if (!this.step || this.exports.asyncify_get_state() === Asyncify.rewinding) return null;
    const held = this.step.input();
    return held instanceof Promise ? Promise.race([held, this.interrupted]) : null;
  }

  // The page's imports (frame/platform/web/page.hpp, frame/platform/web/step.hpp).
  figuresImports() {
    const bytes = this.keys.bytes;
    const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));
    const after = (held, then) => (held ? held.then(then) : then());
    return {
      // Standard output and error: a copy, as the memory is the program's.
      // Then the program waits while the page's terminal is behind, and lets
      // the page go on when it has run for a slice.
      write: (fd, pointer, size) => {
        let behind;
        this.wait(
          () => {
            behind = this.output(new Uint8Array(this.memory(), pointer, size).slice());
            return !(behind instanceof Promise) && performance.now() - this.ran < slice;
          },
          () => 0,
          () => behind ?? nextTurn(),
        );
      },
      key_mode: (isRaw) => {
        const raw = isRaw !== 0;
        if (raw !== this.raw) {
          this.raw = raw;
          this.onKeyWait?.(raw);
        }
      },
      read: (pointer, size) => {
        const held = this.heldBack();
        return this.wait(
          () => !held && bytes.length > 0,
          () => {
            const taken = bytes.splice(0, size);
            new Uint8Array(this.memory(), pointer, taken.length).set(taken);
            return taken.length;
          },
          () => after(held, () => (bytes.length > 0 ? undefined : whenTyped(this.keyboard, -1))),
        );
      },
      wait_input: (timeoutMs) => {
        const held = this.heldBack();
        return this.wait(
          () => !held && (bytes.length > 0 || timeoutMs === 0),
          () => (bytes.length > 0 ? 1 : 0),
          () =>
            after(held, () =>
              bytes.length > 0 || timeoutMs === 0 ? undefined : whenTyped(this.keyboard, timeoutMs),
            ),
        );
      },
      row_count: (rows) => this.onRowCount?.(rows),
      // Step mode (the calls below are the stepped figure's only).
      stepping: () => (this.step ? 1 : 0),
      step: (line, pointer, count) => {
        let later;
        this.wait(
          () => {
            later = this.step.call(line, new Int32Array(this.memory(), pointer, count).slice());
            return !(later instanceof Promise);
          },
          () => 0,
          () => Promise.race([later, this.interrupted]),
        );
      },
      now: () => performance.now(),
    };
  }

  // What the C library asks of the system; anything else is not there.
  wasiImports() {
    const view = () => this.view();
    const memory = () => this.memory();
    const { args, argvBytes } = this;
    const wasi = {
      args_sizes_get(countAt, sizeAt) {
        view().setUint32(countAt, args.length, true);
        view().setUint32(
          sizeAt,
          argvBytes.reduce((sum, arg) => sum + arg.length, 0),
          true,
        );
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
      fd_write: (fd, iovsAt, count, writtenAt) => {
        if (fd !== 1 && fd !== 2) {
          return EBADF;
        }
        let total = 0;
        for (let i = 0; i < count; i++) {
          const at = view().getUint32(iovsAt + 8 * i, true);
          const size = view().getUint32(iovsAt + 8 * i + 4, true);
          this.output(new Uint8Array(memory(), at, size).slice());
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
    return new Proxy(wasi, { get: (known, name) => known[name] ?? (() => ENOSYS) });
  }

  // Runs the program to its end, calling it again after each wait; its
  // exit status.
  async run(module) {
    const imports = {
      figures: this.figuresImports(),
      wasi_snapshot_preview1: this.wasiImports(),
    };
    const exports = (await WebAssembly.instantiate(module, imports)).exports;
    this.exports = exports;
    try {
      for (;;) {
        exports._start(); // runs until the end (0) or a wait
        if (this.waiting === null) {
          return 0;
        }
        exports.asyncify_stop_unwind();
        await this.waiting;
        this.waiting = null;
        if (this.ended !== null) {
          return this.ended; // not rewound: it ends where it waited
        }
        this.ran = performance.now();
        exports.asyncify_start_rewind(this.area);
      }
    } catch (error) {
      if (error instanceof Exit) {
        return error.status;
      }
      throw error;
    }
  }
}

// Runs the module with argv `args`, its standard input `keyboard`, and
// `write` given each block it writes to standard output or error, in order
// (when `write` returns a promise, the program waits for it: the page's
// terminal is behind); resolves with its exit status. The interrupt key, or
// `signal` (an AbortSignal) aborting, ends the program as the interrupt
// ends it on a terminal: at once, with nothing more written.
// `onKeyWait(true)` is called as the program starts its wait for a key,
// `onKeyWait(false)` as it leaves it; `onRowCount(rows)` with the row count
// it read from the answer.
//
// `step` (web/stepper.js), for a stepped run: the program's figure is built
// to report each console call (frame/platform/web/step.hpp); step.call(line, values)
// is told of each before it is made, and step.input() when the program then
// waits for keys; either may return a promise, which the program waits for.
export async function runProgram({
  module,
  args,
  keyboard,
  write,
  signal,
  onKeyWait,
  onRowCount,
  step,
}) {
  if (!(module instanceof WebAssembly.Module)) {
    module = await WebAssembly.compile(module);
  }
  if (signal?.aborted) {
    return interrupted;
  }
  const program = new Process({ args, keyboard, write, onKeyWait, onRowCount, step });
  const interrupt = () => program.interrupt();
  program.keys.interrupt = () => !program.raw && (interrupt(), true);
  signal?.addEventListener('abort', interrupt);
  try {
    return await program.run(module);
  } finally {
    program.keys.interrupt = null;
    signal?.removeEventListener('abort', interrupt);
  }
}
