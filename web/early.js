// Started from the page's first bytes, while the page's modules load
// (app.js takes them over): the list of programs, the worker the first
// program runs in, and the module of the program the address names,
// compiled as it arrives. Where the address names the program alone, it is
// run at once, and its first screen drawn on the page's own (web/
// first_screen.js) until the terminal widget takes over; the page's
// modules are asked for and run once that screen is painted, so that
// neither their requests nor their evaluation hold it back.
(() => {
  // The terminal's look, which the widget (web/app.js) takes too.
  const terminal = {
    fontFamily:
      '"DejaVu Sans Mono", "Cascadia Mono", Consolas, Menlo, "Liberation Mono", "Noto Sans Mono", monospace',
    foreground: '#c0c0c0',
    background: '#000000',
  };
  // How long the page's modules wait for the first screen, from the end of
  // the page's parse: a module that is slow to come does not hold the rest
  // of the page back.
  const appAfterMs = 100;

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

  // The heading of the program shown: its name and what it draws.
  function showHeading(entry) {
    document.getElementById('program-name').textContent = entry.name;
    document.getElementById('program-summary').textContent =
      entry.name === 'figures' ? `${entry.summary}.` : `Draws ${entry.summary}.`;
  }

  const worker = new Worker('worker.js', { type: 'module' });
  const programs = fetch('programs.json').then((response) => response.json());
  const query = new URLSearchParams(location.search);
  const name = query.get('program');
  let first = null;
  if (name !== null && /^\w+$/.test(name)) {
    first = { name, module: compiledModule(`bin/${name}.wasm`) };
    // Said by the page when it runs the program, not here.
    first.module.catch(() => {});
  }

  // The first run, started here when the address names the program alone;
  // its messages are kept for the page's run that takes it over.
  let run = null;
  if (first && !query.has('rows') && !query.has('step')) {
    run = { worker, started: false, taken: false, messages: [], typed: '', failed: null };
    first.module.then(
      (module) => {
        if (run.taken) return;
        worker.onmessage = ({ data }) => {
          run.messages.push(data);
          if (run.taken) return;
          if (data.type === 'output') show(data.bytes);
          else if (data.type === 'exit' || data.type === 'failed') loadApp();
        };
        worker.onerror = (event) => {
          event.preventDefault();
          run.failed = event.message || 'its worker did not start';
          loadApp();
        };
        worker.postMessage({ type: 'start', module, args: [name], typed: run.typed, step: null });
        run.typed = '';
        run.started = true;
      },
      () => loadApp(),
    );
  }

  // The keys typed on the first screen, in order: to the program, or kept
  // for its start.
  function key(data) {
    if (!run || run.taken) return;
    if (run.started) worker.postMessage({ type: 'keys', text: data });
    else run.typed += data;
  }

  // The first screen, once the page is parsed; the output it has not yet
  // drawn, and whether it draws at all (the program is in the list).
  let screen = null;
  const waiting = [];
  let drawing = false;
  function show(bytes = null) {
    if (bytes?.length > 0) waiting.push(bytes);
    if (!screen || !drawing || waiting.length === 0) return;
    let understood = true;
    for (const piece of waiting) understood = screen.write(piece) && understood;
    waiting.length = 0;
    // The page's modules once this frame is painted, or at once when the
    // screen can follow the output no further.
    if (understood) requestAnimationFrame(() => setTimeout(loadApp));
    else loadApp();
  }

  // The page's modules, all asked for at once rather than one level of
  // imports after another, and run.
  const appModules = [
    'app.js',
    'xterm/xterm.js',
    'fetched.js',
    'run.js',
    'screen.js',
    'step_mode.js',
    'step_panel.js',
    'trace_table.js',
    'output.js',
    'stepper.js',
    'trace.js',
  ];
  let appLoaded = false;
  let widgetStyle = null;
  function loadApp() {
    if (appLoaded) return;
    appLoaded = true;
    // The terminal widget's style, which it needs once it opens.
    const style = document.createElement('link');
    style.rel = 'stylesheet';
    style.href = 'xterm/xterm.css';
    widgetStyle = new Promise((done) => {
      style.onload = done;
      style.onerror = done;
    });
    document.head.append(style);
    for (const href of appModules) {
      const link = document.createElement('link');
      link.rel = 'modulepreload';
      link.href = href;
      document.head.append(link);
    }
    import('./app.js');
  }

  function parsed() {
    const { FirstScreen } = window.figuresFirstScreen;
    screen = new FirstScreen({
      parent: document.getElementById('terminal'),
      fontSize: Number(document.getElementById('text-size').value),
      key,
      ...terminal,
    });
    if (!run) {
      loadApp();
      return;
    }
    // A program runs: the page laid out as the app lays it out for one, so
    // that nothing moves when the app takes the run over.
    document.body.classList.add('running');
    // Focused as the page is first drawn (the focus lays the page out,
    // which the frame does anyway), unless the focus is elsewhere by then
    // or the widget has the run.
    requestAnimationFrame(() => {
      if (!run.taken && document.activeElement === document.body) screen.focus();
    });
    setTimeout(loadApp, appAfterMs);
    programs.then(
      (list) => {
        const entry = list.find((p) => p.name === name);
        drawing = entry !== undefined;
        if (!drawing) loadApp();
        else {
          showHeading(entry);
          show();
        }
      },
      () => loadApp(),
    );
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', parsed);
  else parsed();

  window.figuresEarly = {
    compiledModule,
    first,
    programs,
    worker,
    terminal,
    showHeading,
    // Settles once the widget's style sheet has come (or failed to).
    get widgetStyle() {
      return widgetStyle;
    },
    // The first screen, for the widget to take the place of.
    get screen() {
      return screen;
    },
    // Whether a first run was started here, in `worker`.
    running: run !== null,
    // The first run handed over to the page's (web/run.js): its worker,
    // whether it has started, the messages it has sent (kept here until
    // the page's run takes the worker's messages over), the keys typed
    // before it started and why its worker failed, if it did; null where
    // none was started here. Nothing more is drawn or typed here after.
    take() {
      if (!run || run.taken) return null;
      run.taken = true;
      return run;
    },
  };
})();
