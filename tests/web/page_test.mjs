// Drives the web page in Debian's headless Chromium for tests/web/run.py:
//   node page_test.mjs URL JOBS.json RESULTS.json
// runs every case of JOBS through the page as a user would (its files as
// opened, the input box, Run, End of input, the canvas's close button) and
// records what the page gave, then runs the checks of what only the page
// does.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [url, jobsFile, resultsFile] = process.argv.slice(2);
const jobs = JSON.parse(fs.readFileSync(jobsFile, 'utf8'));

function chromium() {
  for (const candidate of ['/usr/lib/chromium/chromium', '/usr/bin/chromium']) {
    if (fs.existsSync(candidate)) {
      return candidate;
    }
  }
  throw new Error('no chromium: install Debian\'s chromium package');
}

async function launch(profile) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--window-size=1280,1000'];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');  // Chromium's sandbox refuses to run as root
  }
  return puppeteer.launch({executablePath: chromium(), headless: false, userDataDir: profile, args});
}

const ACTIVE = ['running', 'waiting', 'canvas'];

async function openPage(browser) {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 1000});
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.goto(url);
  await page.waitForFunction(() => window.toyPage);
  await page.evaluate(() => window.toyPage.ready);
  return page;
}

async function status(page) {
  return page.$eval('#status', (e) => ({state: e.dataset.state, exit: e.dataset.exitStatus, text: e.textContent}));
}

async function waitForState(page, states, timeout) {
  await page.waitForFunction((wanted) => wanted.includes(document.getElementById('status').dataset.state),
    {timeout: Math.max(timeout, 1), polling: 20}, states);
  return status(page);
}

// The page's files, the one that runs, the program and the input, as an
// example or a shared link gives them; files are {name, text} or {name,
// base64}.
async function load(page, setup) {
  await page.evaluate((setup) => {
    const bytes = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    window.toyPage.load({...setup, files: setup.files.map((file) =>
      (file.base64 === undefined ? file : {name: file.name, bytes: bytes(file.base64)}))});
  }, setup);
}

async function fill(page, program, name, script, input) {
  await load(page, {program, main: name, files: [{name, text: script}], input});
}

// Presses Run and answers the run as a user would who has nothing more to
// type and closes every canvas; gives the state it ended in.
async function runToEnd(page, timeout) {
  const deadline = Date.now() + timeout;
  await page.click('#run');
  for (;;) {
    const now = await waitForState(page, ['waiting', 'canvas', 'done', 'crashed', 'stopped'], deadline - Date.now());
    if (now.state === 'waiting') {
      await page.click('#end-input');
    } else if (now.state === 'canvas') {
      await page.click('#canvas-close');
    } else {
      return now;
    }
  }
}

// A stream's whole output, as the download gives it, in base64.
async function output(page, stream) {
  return page.evaluate((stream) => new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result.slice(reader.result.indexOf(',') + 1));
    reader.readAsDataURL(window.toyPage.output.blob(stream));
  }), stream);
}

const text = (base64) => Buffer.from(base64, 'base64').toString('utf8');

async function runCase(page, job, program) {
  const result = {case: job.case, program};
  await load(page, {program, main: job.main, files: job.files, input: job.input});
  try {
    const end = await runToEnd(page, (job.timeout + 10) * 1000);
    Object.assign(result, {state: end.state, status: Number(end.exit), status_text: end.text});
  } catch (error) {
    result.error = `no end within ${job.timeout + 10} s: ${error.message}`;
    if (ACTIVE.includes((await status(page)).state)) {
      await page.click('#stop');
    }
    return result;
  }
  result.stdout = await output(page, 'stdout');
  result.stderr = await output(page, 'stderr');
  return result;
}

// ---- What only the page does ----

const checks = [];

async function check(page, name, body) {
  if (jobs.only && !name.includes(jobs.only)) {
    return;
  }
  try {
    await body();
    checks.push({name, ok: true});
  } catch (error) {
    checks.push({name, ok: false, message: error.message});
  }
  if (ACTIVE.includes((await status(page)).state)) {
    await page.click('#stop');  // a failed check leaves no run behind for the next
  }
}

function expect(holds, message) {
  if (!holds) {
    throw new Error(message);
  }
}

const ELAPSED = /^(?:\d+\.\d+|\d(?:\.\d+)?e[+-]\d{2,})$/;

function expectLines(actual, expected, what) {
  const lines = actual.split('\n');
  const ok = lines.length === expected.length + 2 && lines[lines.length - 1] === '' &&
    expected.every((line, i) => lines[i] === line) && ELAPSED.test(lines[lines.length - 2]);
  expect(ok, `${what}: expected ${JSON.stringify(expected)} and the time line, got ${JSON.stringify(actual)}`);
}

// The pixels of the canvas: how many are black, and whether any is neither
// black nor white.
async function canvasPixels(page, probes) {
  return page.evaluate((probes) => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const at = (x, y) => {
      const i = 4 * (y * canvas.width + x);
      return data[i] === 0 && data[i + 1] === 0 && data[i + 2] === 0 ? 'black'
        : data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255 ? 'white' : 'grey';
    };
    let black = 0;
    let grey = 0;
    for (let y = 0; y < canvas.height; y++) {
      for (let x = 0; x < canvas.width; x++) {
        const colour = at(x, y);
        black += colour === 'black';
        grey += colour === 'grey';
      }
    }
    return {width: canvas.width, height: canvas.height, black, grey,
      title: document.getElementById('canvas-title').textContent,
      probes: probes.map(([x, y]) => at(x, y))};
  }, probes);
}

async function pageChecks(page) {
  await check(page, 'canvas: an example draws black one-pixel lines on white, and the statements after the loop run ' +
      'once the close button is pressed', async () => {
    await page.select('#example', 'diagonals.a');
    await page.click('#run');
    await waitForState(page, ['canvas'], 20000);
    // From (0,0) to (399,299) once clipped to the 400 by 300 surface.
    const diagonal = Array.from({length: 400}, (_, x) => [x, Math.round(x * 299 / 399)]);
    const pixels = await canvasPixels(page, [...diagonal, [200, 20], [20, 150], [380, 150]]);
    expect(pixels.width === 400 && pixels.height === 300, `canvas of ${pixels.width} by ${pixels.height}`);
    expect(pixels.title === 'Diagonals', `title ${JSON.stringify(pixels.title)}`);
    expect(pixels.grey === 0, `${pixels.grey} pixels neither black nor white`);
    const missed = diagonal.filter((_, i) => pixels.probes[i] !== 'black');
    expect(missed.length <= 8, `diagonal not black at ${JSON.stringify(missed.slice(0, 10))}`);
    expect(pixels.probes.slice(400).every((colour) => colour === 'white'), 'the surface off the lines is not white');
    expect(pixels.black >= 700 && pixels.black <= 900, `${pixels.black} black pixels for two lines`);
    // What the script printed before the loop shows while the canvas does.
    const before = text(await output(page, 'stdout'));
    const shown = await page.$eval('#output', (e) => e.textContent);
    expect(before !== '' && shown === before, `before the loop: printed ${JSON.stringify(before)}, shown ${JSON.stringify(shown)}`);
    await page.click('#canvas-close');
    const end = await waitForState(page, ['done', 'crashed'], 20000);
    expect(end.state === 'done' && end.exit === '0', `ended as ${end.text}`);
    expect(await page.$eval('#canvas-window', (e) => e.hidden), 'the canvas is still shown');
    expectLines(text(await output(page, 'stdout')), [...before.split('\n').slice(0, -1), 'window closed'],
      'after the loop');
  });

  await check(page, 'canvas: string-art.a shows its picture, and its time line once closed', async () => {
    await page.select('#example', 'string-art.a');
    await page.$eval('#input', (e) => { e.value = ''; });
    await page.click('#run');
    await waitForState(page, ['canvas'], 20000);
    const pixels = await canvasPixels(page, [[0, 0], [200, 200], [400, 400]]);
    expect(pixels.width === 401 && pixels.height === 401 && pixels.grey === 0, JSON.stringify(pixels));
    expect(pixels.probes.join() === 'black,white,black', `corners and centre: ${pixels.probes}`);
    if (jobs.screenshot) {
      await page.screenshot({path: jobs.screenshot});
    }
    await page.click('#canvas-close');
    const end = await waitForState(page, ['done', 'crashed'], 20000);
    expect(end.state === 'done' && end.exit === '0', `ended as ${end.text}`);
    const timeLine = () => /\n\d[\d.e+-]*\n$/.test(document.getElementById('output').textContent);
    await page.waitForFunction(timeLine, {timeout: 5000}).catch(() => {});
    const pane = await page.$eval('#output', (e) => e.textContent);
    expect(await page.evaluate(timeLine), `no time line in the pane: ${JSON.stringify(pane)}`);
  });

  await check(page, 'input: lines from the box, then lines typed while the run waits, then the end of input', async () => {
    const script = '_str a equ none\ninput(a)\nlog(a)\ninput(a)\nlog(a)\ninput(a)\nlog(a)\nend\n';
    await fill(page, 'line-interpreter', 'prog.a', script, 'from the box');
    await page.click('#run');
    await waitForState(page, ['waiting'], 20000);
    await page.waitForFunction(() => document.getElementById('output').textContent === 'from the box\n');
    await page.type('#line', 'typed');
    await page.keyboard.press('Enter');
    await waitForState(page, ['waiting'], 20000);
    await page.click('#end-input');
    const end = await waitForState(page, ['done', 'crashed'], 20000);
    expect(end.state === 'done' && end.exit === '0', `ended as ${end.text}`);
    // The read at the end of input fails, so the last log prints the line before.
    expectLines(text(await output(page, 'stdout')), ['from the box', 'typed', 'typed'], 'standard output');
  });

  await check(page, 'stop: an endless script ends within a second and the page runs the next one', async () => {
    // 2^1000 calls; the Asyncify build, whose calls nest less deep, gets
    // twenty thousand long divisions of huge numbers instead.
    const endless = jobs.wait === 'asyncify' ? 'log(7 ** 370000 // 3 ** 400000)\n'.repeat(20000) + 'end\n'
      : 'func twice\n twice()\n twice()\n end\n}\ntwice()\nend\n';
    await fill(page, 'line-interpreter', 'prog.a', endless, '');
    await page.click('#run');
    await new Promise((resolve) => setTimeout(resolve, 700));
    const started = Date.now();
    const answer = await page.evaluate(() => document.getElementById('status').dataset.state);
    expect(Date.now() - started < 500 && answer === 'running', `the page answered after ${Date.now() - started} ms, ${answer}`);
    await page.click('#stop');
    const stopped = await waitForState(page, ['stopped'], 1000);
    expect(Date.now() - started < 1000, `stopped after ${Date.now() - started} ms`);
    expect(stopped.state === 'stopped', stopped.text);
    await fill(page, 'semicolon-interpreter', 'prog.semi', 'LOG "again";\nEND;\n', '');
    const end = await runToEnd(page, 20000);
    expect(end.state === 'done' && end.exit === '0', `the next run ended as ${end.text}`);
    expectLines(text(await output(page, 'stdout')), ['again'], 'the next run');
  });

  await check(page, 'output: a million lines from a script opened as a file leave the page responsive, show the ' +
      'last 10,000 and download whole', async () => {
    const file = path.join(scratch, 'prog.a');
    const lines = Array.from({length: 1000000}, (_, i) => `log("message number ${String(i).padStart(7, '0')}")`);
    fs.writeFileSync(file, lines.join('\n') + '\nend\n');
    await fill(page, 'semicolon-interpreter', 'prog.semi', '', '');
    await (await page.$('#open-file')).uploadFile(file);
    await page.waitForFunction(() => !document.getElementById('large-script').hidden);
    const chosen = await page.evaluate(() => [document.getElementById('program').value, document.getElementById('name').value]);
    expect(chosen.join() === 'line-interpreter,prog.a', `opening the file chose ${chosen}`);
    await page.evaluate(() => {
      // The longest wait between two frames while the run goes on.
      window.longestFrame = 0;
      window.watchFrames = true;
      let last = performance.now();
      const frame = (now) => {
        window.longestFrame = Math.max(window.longestFrame, now - last);
        last = now;
        if (window.watchFrames) {
          requestAnimationFrame(frame);
        }
      };
      requestAnimationFrame(frame);
    });
    const started = Date.now();
    const end = await runToEnd(page, 120000);
    const took = Date.now() - started;
    const longest = await page.evaluate(() => {
      window.watchFrames = false;
      return window.longestFrame;
    });
    expect(end.state === 'done' && end.exit === '0', `ended as ${end.text}`);
    const shown = await page.$eval('#output', (e) => e.textContent.split('\n').length - 1);
    const all = text(await output(page, 'stdout')).split('\n');
    expect(all.length === 1000002 && all[999999] === 'message number 0999999' && ELAPSED.test(all[1000000]),
      `downloaded ${all.length - 1} lines, ending ${JSON.stringify(all.slice(-3))}`);
    expect(shown === 10000, `${shown} lines on screen`);
    expect(longest < 1000, `the page froze for ${Math.round(longest)} ms`);
    console.log(`a million lines: ${took} ms from Run to the exit status, the program's time line ` +
      `${all[1000000]} s, longest frame ${Math.round(longest)} ms`);
  });
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-profile-'));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-files-'));
const browser = await launch(profile);
const results = {cases: [], checks};
try {
  const page = await openPage(browser);
  for (const job of jobs.cases) {
    for (const program of job.programs) {
      results.cases.push(await runCase(page, job, program));
    }
  }
  await pageChecks(page);
} finally {
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
  fs.rmSync(scratch, {recursive: true, force: true});
}
fs.writeFileSync(resultsFile, JSON.stringify(results));
