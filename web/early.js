// Started from the page's first bytes, while the page's modules load
// (app.js takes them over): the list of programs, the worker the first
// program runs in, and the module of the program the address names,
// compiled as it arrives.
(() => {
  // A program's module, compiled as it arrives; rejects with why it could
  // not be had.
  function compiledModule(file) {
    return fetch(file).then(
      (response) => {
        if (!response.ok) throw new Error(`${file} could not be fetched (HTTP ${response.status})`);
        // A server that does not know the type still serves the module.
        return (response.headers.get('Content-Type') ?? '').startsWith('application/wasm')
          ? WebAssembly.compileStreaming(response)
          : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
      },
      (error) => {
        throw new Error(`${file} could not be fetched (${error.message})`);
      },
    );
  }
  const worker = new Worker('worker.js', { type: 'module' });
  const name = new URLSearchParams(location.search).get('program');
  let first = null;
  if (name !== null && /^\w+$/.test(name)) {
    first = { name, module: compiledModule(`bin/${name}.wasm`) };
    // Said by the page when it runs the program, not here.
    first.module.catch(() => {});
  }
  window.figuresEarly = {
    compiledModule,
    first,
    programs: fetch('programs.json').then((response) => response.json()),
    worker,
  };
})();
