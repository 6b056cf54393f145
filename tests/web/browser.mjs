// What the browser tests and the benchmarks share: the site served on a free
// localhost port by a small static server, a browser from the system
// (chromium or firefox-esr) started headless with a profile and a home of
// its own, and everything stopped and removed at the end, also when
// something failed. The engine is FIGURES_BROWSER's (chromium, the default,
// or firefox), or the one a caller names.
import { readFileSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { test as nodeTest } from 'node:test';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.cpp': 'text/plain; charset=utf-8',
};

// Serves the files under `root`, as any static file server would: no
// special headers, but a file's brotli-compressed copy beside it (FILE.br)
// sent in its place to a browser that takes it, as servers set up for the
// site's compiler do; `extra` maps further paths ('/name.html') to their
// body, or to a function that gives it (a promise; null answers that the
// server cannot serve it now). Resolves with the server and its address.
export async function serve(root, extra = {}) {
  const top = resolve(root);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (Object.hasOwn(extra, path)) {
      const body = typeof extra[path] === 'function' ? await extra[path]() : extra[path];
      if (body === null) {
        response.writeHead(503).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'text/plain' });
      response.end(body);
      return;
    }
    const file = normalize(join(top, path.endsWith('/') ? `${path}index.html` : path));
    if (file !== top && !file.startsWith(top + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const type = types[extname(file)] ?? 'application/octet-stream';
      if (/\bbr\b/.test(request.headers['accept-encoding'] ?? '')) {
        const packed = await readFile(`${file}.br`).catch(() => null);
        if (packed) {
          response.writeHead(200, { 'Content-Type': type, 'Content-Encoding': 'br' });
          response.end(packed);
          return;
        }
      }
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': type });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(0, '127.0.0.1', done);
  });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// How each engine is started: its program (the variable named overrides
// it), the name puppeteer knows it by, and its own settings.
const launchers = {
  chromium: {
    path: process.env.CHROMIUM ?? '/usr/bin/chromium',
    options: {
      browser: 'chrome',
      args: [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
  firefox: {
    path: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
    options: {
      browser: 'firefox',
      // Over puppeteer's own (no updates, no health report, no safe
      // browsing): no first-run pages, no telemetry or pings, no checks of
      // the network or of where it is, no add-on or plugin downloads.
      extraPrefsFirefox: {
        'browser.aboutwelcome.enabled': false,
        'browser.discovery.enabled': false,
        'browser.region.network.url': '',
        'browser.region.update.enabled': false,
        'datareporting.usage.uploadEnabled': false,
        'extensions.blocklist.enabled': false,
        'extensions.systemAddon.update.enabled': false,
        'media.gmp-manager.url': '',
        'network.captive-portal-service.enabled': false,
        'network.connectivity-service.enabled': false,
        'network.dns.disablePrefetch': true,
        'network.dns.localDomains': 'dummy.test',
        'network.predictor.enabled': false,
        'network.trr.mode': 5,
        'toolkit.telemetry.archive.enabled': false,
        'toolkit.telemetry.firstShutdownPing.enabled': false,
        'toolkit.telemetry.newProfilePing.enabled': false,
        'toolkit.telemetry.reportingpolicy.firstRun': false,
        'toolkit.telemetry.server': '',
        'toolkit.telemetry.shutdownPingSender.enabled': false,
        'toolkit.telemetry.unified': false,
      },
      // No crash reporter, and no connection but to this machine (the
      // switch Mozilla's own test harnesses use): the stand-in host that
      // puppeteer gives Mozilla's services, dummy.test, is this machine
      // too, found without asking DNS.
      env: { MOZ_CRASHREPORTER_DISABLE: '1', MOZ_DISABLE_NONLOCAL_CONNECTIONS: '1' },
    },
  },
};

export const engines = Object.keys(launchers);

// The engine named, else FIGURES_BROWSER's, else chromium.
export function engineOf(name = process.env.FIGURES_BROWSER || 'chromium') {
  if (!launchers[name]) throw new Error(`no browser engine '${name}'; the engines: ${engines}`);
  return name;
}

// The engine this process's tests run in.
export const engine = engineOf();

// node:test's test, its name followed by the engine it runs in. (node gives
// this line as each test's location; a failure's stack names the test's own.)
export function test(name, ...rest) {
  return nodeTest(`${name} [${engine}]`, ...rest);
}

// Starts the engine's browser with a profile and a home (where it keeps its
// caches, crash reports and downloads) in a new temporary directory; the
// returned stop() closes the browser and removes the directory. `name` and
// `version` say which browser it is.
export async function startBrowser({ engine: name } = {}) {
  const launcher = launchers[engineOf(name)];
  const dir = await mkdtemp(join(tmpdir(), 'figures-browser-'));
  let browser;
  try {
    const home = join(dir, 'home');
    await mkdir(home);
    browser = await puppeteer.launch({
      ...launcher.options,
      executablePath: launcher.path,
      headless: true,
      userDataDir: join(dir, 'profile'),
      env: {
        ...process.env,
        HOME: home,
        XDG_CACHE_HOME: join(home, '.cache'),
        XDG_CONFIG_HOME: join(home, '.config'),
        ...launcher.options.env,
      },
    });
  } catch (error) {
    await rm(dir, { recursive: true, force: true });
    throw error;
  }
  return {
    browser,
    name: engineOf(name),
    version: await browser.version(),
    async stop() {
      try {
        await browser.close();
      } finally {
        await rm(dir, { recursive: true, force: true });
      }
    },
  };
}

// The site served and a page of a browser opened on it, 1600x1000, its
// script's errors reported: what each browser test file starts with. The
// engine is the one named, else FIGURES_BROWSER's; `engine` says which
// browser it is, as the output does. `extra` are further paths to serve,
// as serve() takes them. The returned close() stops both.
export async function openSite(siteDir, { engine: name, extra = {} } = {}) {
  const site = await serve(siteDir, extra);
  let browser;
  try {
    browser = await startBrowser({ engine: name });
    const page = await browser.browser.newPage();
    await page.setViewport({ width: 1600, height: 1000 });
    page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
    const engine = `${browser.name} (${browser.version})`;
    console.log(`# in ${engine}`);
    return {
      site,
      page,
      engine,
      async close() {
        try {
          await browser.stop();
        } finally {
          site.server.close();
        }
      },
    };
  } catch (error) {
    await browser?.stop();
    site.server.close();
    throw error;
  }
}

// The line of a figure's source (in the site at `siteDir`) that holds
// `text`: the only one, or the nth of them where `nth` is given. Tests find
// lines so rather than hard-code them, so that a comment added to a figure
// moves nothing.
export function sourceLineOf(siteDir, program, text, nth) {
  const lines = readFileSync(join(siteDir, 'figures', `${program}.cpp`), 'utf8').split('\n');
  const found = lines.flatMap((line, i) => (line.includes(text) ? [i + 1] : []));
  if (nth ? found.length < nth : found.length !== 1) {
    throw new Error(`${program}.cpp: ${text} on lines ${found}`);
  }
  return found[(nth ?? 1) - 1];
}

// Goes to `url` and waits until the page's stepper shows step `step`.
export async function openAtStep(page, url, step) {
  await page.goto(url);
  await poll(
    () =>
      page.evaluate(
        (k) => (window.figuresPage?.steps?.stepper?.shown === k ? true : undefined),
        step,
      ),
    `step ${step} shown for ${url}`,
  );
}

// The middle of the values, or the mean of the two middle ones.
export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Polls `check` (an async function) until it returns a value that is not
// undefined, or throws with `what` once `seconds` have passed.
export async function poll(check, what, seconds = 20) {
  const deadline = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    last = await check();
    if (last !== undefined) return last;
    if (Date.now() > deadline) throw new Error(`after ${seconds} s: ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// The 25 lines the terminal shows, blanks at the ends of lines not seen.
export function screenOf(page) {
  return page.evaluate(() => {
    const buffer = window.figuresTerminal.buffer.active;
    const lines = [];
    for (let y = 0; y < window.figuresTerminal.rows; y++) {
      lines.push(
        buffer
          .getLine(buffer.viewportY + y)
          .translateToString(true)
          .replace(/ +$/, ''),
      );
    }
    return lines;
  });
}
