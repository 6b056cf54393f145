// Runs one program's WebAssembly module (the "web" preset's
// bin/<program>.wasm) to its end: in the page's worker (web/worker.js), or
// in node for the tests. No dependencies but the imports' two modules.
//
// The program reads its keys through imports that wait. Nothing here
// blocks, so the module is built suspendable (wasm-opt --asyncify): a wait
// with nothing to give unwinds the program's stack into its own memory and
// returns to this driver, which calls the program again to rewind it once
// what it waits for has come. A module built without it (an edit compiled
// in the page, web/edit/) is suspended by the browser itself instead
// (WebAssembly's JavaScript promise integration): the import that waits
// answers with a promise, and the program goes on where it was once that
// settles.
import { pageImports } from './page_imports.js';
import { wasiImports } from './wasi.js';

const encoder = new TextEncoder();

// proc_exit's way out of the module, caught by the driver.
class Exit extends Error {
  constructor(status) {
    super(`exit ${status}`);
    this.name = 'Exit';
    this.status = status;
  }
}

// What asyncify_get_state() answers (wasm-opt's Asyncify pass).
const Asyncify = Object.freeze({ normal: 0, unwinding: 1, rewinding: 2 });

// The status of a program the interrupt ended, as a shell gives it for
// SIGINT.
export const interrupted = 130;

// The imports that may wait (the frame's, frame/platform/web/page.hpp).
const waiting = ['write', 'read', 'wait_input', 'step'];

// Whether a module is suspended by the browser rather than by asyncify.
export const suspendedByBrowser = (module) =>
  !WebAssembly.Module.exports(module).some((e) => e.name === 'asyncify_get_state');

// One run of a module: its memory, its waits and the loop that calls the
// program again after each one.
export class Process {
  constructor({ args, write, onSuspend }) {
    this.suspending = false; // the browser suspends it (run() sets it)
    this.onSuspend = onSuspend; // called as the program is unwound to wait
    this.argv = args.map((arg) => encoder.encode(`${arg}\0`));
    this.write = write; // given each block written, a view to copy
    this.exports = null; // the instance's, once made
    this.waiting = null; // while the program is unwound: what it waits for
    this.area = 0; // where its stack is kept meanwhile
    this.ended = null; // the status the interrupt gave it
    this.ran = performance.now(); // when it was last called
    this.interrupted = new Promise((resolve) => {
      this.endWait = resolve;
    });
  }

  memory() {
    return this.exports.memory.buffer;
  }

  exit(status) {
    throw new Exit(status);
  }

  // Ends the program where it is, as the interrupt does: at its next wait,
  // or at once if it waits now.
  interrupt() {
    if (this.ended === null) {
      this.ended = interrupted;
      this.endWait();
    }
  }

  // Whether the program is being rewound into the import that waited.
  get rewinding() {
    return !this.suspending && this.exports.asyncify_get_state() === Asyncify.rewinding;
  }

  // A waiting import: its answer now when `ready()`, else the program is
  // unwound until `later()` resolves (or the interrupt comes) and then
  // rewound into the import again, which answers then.
  wait(ready, answer, later) {
    if (this.suspending) return this.#suspend(ready, answer, later);
    const exports = this.exports;
    if (this.rewinding) {
      exports.asyncify_stop_rewind(); // back from the wait: answer
      return answer();
    }
    if (this.ended !== null) this.exit(this.ended);
    if (ready()) return answer();
    this.waiting = Promise.race([later(), this.interrupted]);
    this.area = exports.figures_suspend_area();
    exports.asyncify_start_unwind(this.area);
    return 0;
  }

  // wait() where the browser suspends the program: the answer now, or a
  // promise of it, which the program waits for where it is (an Exit thrown
  // there ends it as at any other call).
  #suspend(ready, answer, later) {
    if (this.ended !== null) this.exit(this.ended);
    if (ready()) return answer();
    this.onSuspend?.();
    return Promise.race([later(), this.interrupted]).then(() => {
      if (this.ended !== null) this.exit(this.ended);
      this.ran = performance.now();
      return answer();
    });
  }

  // Runs the program to its end, calling it again after each wait; its
  // exit status.
  async run(module, imports) {
    if (suspendedByBrowser(module)) return this.#runSuspending(module, imports);
    const exports = (await WebAssembly.instantiate(module, imports)).exports;
    this.exports = exports;
    try {
      for (;;) {
        exports._start(); // runs until the end (0) or a wait
        if (this.waiting === null) return 0;
        exports.asyncify_stop_unwind();
        this.onSuspend?.();
        await this.waiting;
        this.waiting = null;
        if (this.ended !== null) return this.ended; // not rewound: it ends where it waited
        this.ran = performance.now();
        exports.asyncify_start_rewind(this.area);
      }
    } catch (error) {
      if (error instanceof Exit) return error.status;
      throw error;
    }
  }

  async #runSuspending(module, imports) {
    if (typeof WebAssembly.Suspending !== 'function') {
      throw new Error('this browser cannot suspend a module that was not built suspendable');
    }
    this.suspending = true;
    const page = { ...imports.figures };
    for (const name of waiting) {
      if (page[name]) page[name] = new WebAssembly.Suspending(page[name]);
    }
    const instance = await WebAssembly.instantiate(module, { ...imports, figures: page });
    this.exports = instance.exports;
    try {
      await WebAssembly.promising(instance.exports._start)();
      return 0;
    } catch (error) {
      if (error instanceof Exit) return error.status;
      throw error;
    }
  }
}

// Runs the module with argv `args`, its standard input `keyboard`
// (web/keyboard.js), and `write` given each block it writes to standard
// output or error, in order, as a view of the program's memory to copy
// (when `write` returns a promise, the program waits for it: the terminal
// is behind); resolves with its exit status. The interrupt key, or `signal`
// (an AbortSignal) aborting, ends the program as the interrupt ends it on a
// terminal: at its next wait, with nothing more written.
// `onSuspend()` is called each time the program is unwound to wait;
// `onKeyWait(true)` is called as the program starts its wait for a key,
// `onKeyWait(false)` as it leaves it; `onRowCount(rows)` with the row count
// it read from the answer.
//
// `gate`, for a stepped run: the program's figure is built to report each
// console call (frame/platform/web/step.hpp), and runs unheld up to call
// `gate.allowed`, reporting up to call `gate.kept` + 1 and holding at none
// past `gate.kept` (both read whenever the program goes on from a wait).
// gate.call(line, values, at) is told of each call kept, in order, before
// the bytes written after it: `values` a view to copy, `at` where the call's
// bytes begin, counted from the start of the next block `write` is given;
// gate.hold() when the program is to be held at the last call told, and
// gate.input() when the program then waits for keys; either may return a
// promise, which the program waits for.
export async function runProgram({
  module,
  args,
  keyboard,
  write,
  signal,
  onKeyWait,
  onRowCount,
  onSuspend,
  gate,
}) {
  if (!(module instanceof WebAssembly.Module)) module = await WebAssembly.compile(module);
  if (signal?.aborted) return interrupted;
  const program = new Process({ args, write, onSuspend });
  const page = pageImports(program, { keyboard, onKeyWait, onRowCount, gate });
  const interrupt = () => program.interrupt();
  keyboard.interrupt = () => !page.raw() && (interrupt(), true);
  signal?.addEventListener('abort', interrupt);
  try {
    const status = await program.run(module, {
      figures: page.imports,
      wasi_snapshot_preview1: wasiImports(program),
    });
    page.take(); // the calls after the last write
    return status;
  } finally {
    keyboard.interrupt = null;
    signal?.removeEventListener('abort', interrupt);
  }
}
