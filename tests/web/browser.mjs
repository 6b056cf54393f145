// What the browser tests and the benchmark share: the site served on a free
// localhost port by a small static server, chromium started headless from
// the system with a profile of its own, and everything stopped and removed
// at the end, also when something failed.
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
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
// special headers; `extra` maps further paths ('/name.html') to their
// body, or to a function that gives it (a promise). Resolves with the
// server and its address.
export async function serve(root, extra = {}) {
  const top = resolve(root);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (Object.hasOwn(extra, path)) {
      const body = typeof extra[path] === 'function' ? await extra[path]() : extra[path];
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
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      });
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

// Starts chromium with a profile in a new temporary directory; the returned
// stop() closes the browser and removes the directory.
export async function startBrowser() {
  const profile = await mkdtemp(join(tmpdir(), 'figures-browser-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
      headless: true,
      userDataDir: profile,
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
    });
  } catch (error) {
    await rm(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    browser,
    async stop() {
      try {
        await browser.close();
      } finally {
        await rm(profile, { recursive: true, force: true });
      }
    },
  };
}

// The site served and a page of a browser opened on it, 1600x1000, its
// script's errors reported: what each browser test file starts with
// (`extra` as serve() takes it). The returned close() stops both.
export async function openSite(siteDir, extra = {}) {
  const site = await serve(siteDir, extra);
  let browser;
  try {
    browser = await startBrowser();
    const page = await browser.browser.newPage();
    await page.setViewport({ width: 1600, height: 1000 });
    page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
    return {
      site,
      page,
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
