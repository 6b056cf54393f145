// The page's side of the compile worker (compile_worker.js): one worker,
// started on the first compile, its compiles one at a time. A worker that
// broke (out of memory, say) is ended, and the next compile starts another.
export class Compiler {
  #worker = null;
  #next = 1;
  #pending = new Map();
  #queue = Promise.resolve();
  #headers = new Set(); // the programs whose header is made or being made
  #kept = null; // resolves once the compiler's files are in the cache
  #keptNow = () => {};
  precompiled = new Set(); // those whose header the compiling worker has

  // `onProgress(done, total)`: the bytes of the compiler fetched so far.
  constructor({ onProgress } = {}) {
    this.onProgress = onProgress;
  }

  // Compiles the source of the figure `name`, linked with the frame, made
  // suspendable unless `suspendable` (the browser suspends by itself);
  // `precompile`: once it compiles, the frame's header is precompiled for
  // the next compile of the figure.
  // Resolves with { module (a WebAssembly.Module), said, times } or, where
  // the compiler refused it, { module: null, said }; rejects where the
  // compiler could not be had or broke.
  compile(name, source, { suspendable = false, precompile = true } = {}) {
    const result = this.#queue.then(() => this.#send({ name, source, suspendable }));
    this.#queue = result.catch(() => {});
    if (precompile) {
      result.then(({ module }) => module && this.#precompile(name)).catch(() => {});
    }
    return result;
  }

  // The frame's header precompiled for `name` by a worker of its own (the
  // compiler fetched again from the browser's cache), handed to the one
  // that compiles, which uses it from its next compile on.
  async #precompile(name) {
    if (this.#headers.has(name)) return;
    this.#headers.add(name);
    await this.#kept;
    const helper = new Worker(new URL('compile_worker.js', import.meta.url), { type: 'module' });
    const done = (header) => {
      helper.terminate();
      if (header) {
        this.#take().postMessage({ type: 'header', name, header }, [header.buffer]);
        this.precompiled.add(name);
      } else {
        this.#headers.delete(name);
      }
    };
    helper.onmessage = ({ data }) => {
      if (data.type === 'precompiled') done(data.header);
      else if (data.type === 'failed') done(null);
    };
    helper.onerror = (event) => {
      event.preventDefault();
      done(null);
    };
    helper.postMessage({ type: 'precompile', name });
  }

  // Starts fetching what a compile needs, ahead of the first.
  prepare({ suspendable = false } = {}) {
    this.#take().postMessage({ type: 'load', suspendable });
  }

  #send(request) {
    const worker = this.#take();
    const id = this.#next++;
    return new Promise((resolve, reject) => {
      this.#pending.set(id, { resolve, reject });
      worker.postMessage({ type: 'compile', id, ...request });
    }).then(async (answer) => {
      if (answer.type === 'refused') return { module: null, said: answer.said };
      const module = await WebAssembly.compile(answer.module);
      return { module, said: answer.said, times: answer.times, bytes: answer.module.length };
    });
  }

  #take() {
    if (this.#worker) return this.#worker;
    const worker = new Worker(new URL('compile_worker.js', import.meta.url), { type: 'module' });
    this.#kept = new Promise((done) => {
      this.#keptNow = done;
    });
    worker.onmessage = ({ data }) => {
      if (data.type === 'progress') {
        this.onProgress?.(data.done, data.total);
        return;
      }
      if (data.type === 'kept') {
        this.#keptNow();
        return;
      }
      const pending = this.#pending.get(data.id);
      if (!pending) return;
      this.#pending.delete(data.id);
      if (data.type === 'failed') pending.reject(new Error(data.message));
      else pending.resolve(data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      this.#broke(new Error(event.message || 'the compiler stopped'));
    };
    this.#worker = worker;
    return worker;
  }

  #broke(error) {
    this.#worker?.terminate();
    this.#worker = null;
    for (const { reject } of this.#pending.values()) reject(error);
    this.#pending.clear();
  }

  close() {
    this.#broke(new Error('the compiler was closed'));
  }
}

// Whether this browser suspends a module at its imports by itself
// (WebAssembly's JavaScript promise integration), so that an edit needs no
// asyncify pass.
export const browserSuspends =
  typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';
