// Drives the web page in Debian's headless Chromium for tests/web/run.py:
//   node page_test.mjs URL JOBS.json RESULTS.json
// runs every case of JOBS through the page as a user would (its files as
// opened, the input box, Run, End of input, the canvas's close button) and
// records what the page gave, then runs the checks of what only the page
// does.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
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

// Opens files through "Open files…", as a user picks them.
async function openFiles(page, files) {
  const paths = files.map(([name, bytes]) => {
    const file = path.join(scratch, name);
    fs.writeFileSync(file, bytes);
    return file;
  });
  await (await page.$('#open-file')).uploadFile(...paths);
  await page.waitForFunction((name) => document.getElementById('name').value === name, {}, files[0][0]);
}

// The page's files as the program gets them, in base64, and the rest of
// what a shared link holds.
async function setup(page) {
  return page.evaluate(() => {
    const base64 = (bytes) => btoa(String.fromCharCode(...bytes));
    const {files} = window.toyPage;
    return {program: document.getElementById('program').value, main: files.mainFile.name,
      input: document.getElementById('input').value,
      files: files.contents().map(({name, bytes}) => [name, base64(bytes)])};
  });
}

async function renameTo(page, name) {
  await page.$eval('#name', (e, name) => {
    e.value = name;
    e.dispatchEvent(new Event('change'));
  }, name);
  return page.$eval('#file-note', (e) => e.textContent);
}

async function typeInEditor(page, text) {
  await page.click('.cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('End');
  await page.keyboard.up('Control');
  await page.keyboard.type(text);
}

const latin1 = (text) => Buffer.from(text, 'latin1');

async function fileChecks(page) {
  await check(page, 'files: a script that is not valid UTF-8, opened as a file, fails as on the console', async () => {
    const scripts = {
      'a bad byte after end': latin1('log("ok")\nend\n\xff'),
      'an overlong form': latin1('log("\xc0\xaf")\nend\n'),
      'a cut sequence': latin1('log("\xe2\x82")\nend\n'),
      'a surrogate': latin1('log("\xed\xa0\x80")\nend\n'),
    };
    for (const [what, bytes] of Object.entries(scripts)) {
      await fill(page, 'semicolon-interpreter', 'prog.semi', '', '');
      await openFiles(page, [['bad.a', bytes]]);
      const end = await runToEnd(page, 20000);
      const stderr = text(await output(page, 'stderr'));
      expect(end.state === 'done' && end.exit !== '0', `${what}: ended as ${end.text}`);
      expect(stderr.includes("cannot read 'bad.a': the file is not valid UTF-8 text"), `${what}: stderr ${stderr}`);
      expect(text(await output(page, 'stdout')) === '', `${what}: some standard output`);
    }
  });

  await check(page, 'files: a script in a folder runs from the program\'s folder as on the console; names outside ' +
      'it are refused', async () => {
    await load(page, {program: 'line-interpreter', main: 'sub/x.a', input: '', files: [
      {name: 'sub/x.a', text: '_include(sub/lib.a)\nlog(v)\nend\n'}, {name: 'sub/lib.a', text: '_str v equ beside\nend\n'}]});
    const end = await runToEnd(page, 20000);
    expect(end.state === 'done' && end.exit === '0', `ended as ${end.text}`);
    expectLines(text(await output(page, 'stdout')), ['beside'], 'sub/x.a');
    const refused = {'../x.a': 'no empty part', '/x.a': 'inside the program', 'sub': 'a file and a folder',
      'sub/lib.a': 'another file', 'a//b.a': 'no empty part'};
    for (const [name, why] of Object.entries(refused)) {
      const note = await renameTo(page, name);
      expect(note.includes(why), `renaming to ${name}: ${JSON.stringify(note)}`);
      expect(await page.$eval('#name', (e) => e.value) === 'sub/x.a', `renaming to ${name} was not undone`);
    }
  });

  await check(page, 'files: a new file, renamed, is included beside the script; another can be chosen to run; ' +
      'a deleted one is gone', async () => {
    await fill(page, 'line-interpreter', 'prog.a', '_include(helper.a)\nlog(who)\nend\n', '');
    await page.click('#new-file');
    expect(await renameTo(page, 'helper.a') === '', 'renaming the new file was refused');
    await typeInEditor(page, '_str who equ helper\nlog("helper runs")\nend\n');
    let end = await runToEnd(page, 20000);
    expect(end.state === 'done' && end.exit === '0', `ended as ${end.text}`);
    expectLines(text(await output(page, 'stdout')), ['helper runs', 'helper'], 'prog.a with helper.a');
    await page.select('#main', '1');
    end = await runToEnd(page, 20000);
    expectLines(text(await output(page, 'stdout')), ['helper runs'], 'helper.a chosen to run');
    await page.click('#delete-file');
    const left = await setup(page);
    expect(left.files.length === 1 && left.main === 'prog.a', `after the delete: ${JSON.stringify(left)}`);
  });
}

async function playgroundChecks(page) {
  await check(page, 'stop: from waiting for a line and from the canvas, the page is left ready with the prompt and ' +
      'the canvas gone', async () => {
    const states = {
      waiting: () => fill(page, 'line-interpreter', 'prog.a', '_str a equ x\ninput(a)\nlog(a)\nend\n', ''),
      canvas: () => page.select('#example', 'diagonals.a'),
    };
    for (const [state, start] of Object.entries(states)) {
      await start();
      await page.click('#run');
      await waitForState(page, [state], 20000);
      await page.keyboard.press('Escape');
      const stopped = await waitForState(page, ['stopped'], 1000);
      const shown = await page.evaluate(() => ['waiting', 'canvas-window'].filter((id) => !document.getElementById(id).hidden));
      expect(shown.length === 0, `stopped from ${state}: ${shown} still shown`);
      expect(!(await page.$eval('#run', (e) => e.disabled)), `stopped from ${state}: Run is disabled (${stopped.text})`);
      await fill(page, 'semicolon-interpreter', 'prog.semi', 'LOG "again";\nEND;\n', '');
      const end = await runToEnd(page, 20000);
      expect(end.state === 'done' && end.exit === '0', `the run after a stop from ${state} ended as ${end.text}`);
      expectLines(text(await output(page, 'stdout')), ['again'], `the run after a stop from ${state}`);
    }
  });

  await check(page, 'share: the link restores the files, bytes and all, the one that runs, the program and the input',
    async () => {
      await load(page, {program: 'semicolon-interpreter', main: 'b/main.semi', input: 'one\ntwo', files: [
        {name: 'raw.a', base64: Buffer.from([0xff, 0x0d, 0x0a, 0x00]).toString('base64')},
        {name: 'b/main.semi', text: 'LOG "shared ✓";\nEND;\n'}]});
      const before = await setup(page);
      await page.click('#share');
      await page.waitForFunction(() => window.location.hash.startsWith('#share='));
      const other = await page.browser().newPage();
      try {
        await other.goto(page.url());
        await other.waitForFunction(() => window.toyPage);
        await other.evaluate(() => window.toyPage.ready);
        const after = await setup(other);
        expect(JSON.stringify(after) === JSON.stringify(before), `shared ${JSON.stringify(before)}, restored ${JSON.stringify(after)}`);
        const end = await runToEnd(other, 20000);
        expectLines(text(await output(other, 'stdout')), ['shared ✓'], `the restored run (${end.text})`);
      } finally {
        await other.close();
      }
      // A link whose file would leave the program's folder is refused, with the reason.
      const link = zlib.deflateRawSync(JSON.stringify({main: '../x.a', input: '',
        files: [['../x.a', Buffer.from('end\n').toString('base64')]]})).toString('base64url');
      const refused = await page.browser().newPage();
      try {
        await refused.goto(`${url}#share=${link}`);
        await refused.waitForFunction(() => window.toyPage);
        await refused.evaluate(() => window.toyPage.ready);
        const note = await refused.$eval('#file-note', (e) => e.textContent);
        expect(note.includes('could not be read') && note.includes('"../x.a"'), `a link to ../x.a: ${JSON.stringify(note)}`);
      } finally {
        await refused.close();
      }
      await page.evaluate(() => history.replaceState(null, '', window.location.pathname + window.location.search));
    });

  await check(page, 'canvas: Save PNG gives a file of the canvas\'s pixels', async () => {
    const downloads = path.join(scratch, 'downloads');
    fs.mkdirSync(downloads, {recursive: true});
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await page.select('#example', 'diagonals.a');
    await page.click('#run');
    await waitForState(page, ['canvas'], 20000);
    await page.click('#canvas-png');
    const file = path.join(downloads, 'Diagonals.png');
    for (let waited = 0; !fs.existsSync(file) && waited < 5000; waited += 50) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    expect(fs.existsSync(file), `no ${file}: ${fs.readdirSync(downloads)}`);
    const same = await page.evaluate(async (base64) => {
      const canvas = document.getElementById('canvas');
      const image = await createImageBitmap(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))]));
      const copy = new OffscreenCanvas(image.width, image.height).getContext('2d');
      copy.drawImage(image, 0, 0);
      const saved = copy.getImageData(0, 0, image.width, image.height).data;
      const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const differing = saved.length === shown.length ? saved.filter((value, i) => value !== shown[i]).length : -1;
      return {width: image.width, height: image.height, differing};
    }, fs.readFileSync(file).toString('base64'));
    expect(same.width === 400 && same.height === 300 && same.differing === 0, `the PNG: ${JSON.stringify(same)}`);
    await page.click('#canvas-close');
    await waitForState(page, ['done', 'crashed'], 20000);
  });

  await check(page, 'keyboard: Ctrl+Enter runs from the editor, Tab reaches the canvas\'s close button and Enter ' +
      'on it lets the run go on', async () => {
    await page.select('#example', 'diagonals.a');
    await page.click('.cm-content');
    await page.keyboard.down('Control');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Control');
    await waitForState(page, ['canvas'], 20000);
    await page.focus('#share');
    let presses = 0;
    while (presses < 40 && await page.evaluate(() => document.activeElement.id) !== 'canvas-close') {
      await page.keyboard.press('Tab');
      presses++;
    }
    expect(presses < 40, 'Tab from Share never reached the close button');
    await page.keyboard.press('Enter');
    const end = await waitForState(page, ['done', 'crashed'], 20000);
    expect(end.state === 'done' && end.exit === '0', `ended as ${end.text}`);
  });

  await check(page, 'editor: the dialect\'s highlighting, line numbers, undo and search', async () => {
    await fill(page, 'line-interpreter', 'prog.a', 'log("hi")\nend\n', '');
    const look = () => page.evaluate(() => ({
      numbers: document.querySelectorAll('.cm-lineNumbers .cm-gutterElement').length,
      styled: [...document.querySelectorAll('.cm-line span')].filter((e) => e.className).map((e) => e.textContent),
      text: window.toyPage.files.contents()[0].bytes.length,
    }));
    const first = await look();
    expect(first.numbers >= 3 && ['log', '"hi"', 'end'].every((t) => first.styled.includes(t)), JSON.stringify(first));
    await typeInEditor(page, 'more');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyZ');
    await page.keyboard.up('Control');
    expect((await look()).text === first.text, 'Ctrl+Z left the typing in');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyF');
    await page.keyboard.up('Control');
    expect(await page.$('.cm-search') !== null, 'Ctrl+F opened no search');
    await page.keyboard.press('Escape');
  });

  await check(page, 'layout: one line of controls at 1280 px; at 800 px nothing goes off the side', async () => {
    await page.$eval('#status', (e) => { e.textContent = `the program crashed: ${'a long reason '.repeat(20)}`; });
    const rows = await page.evaluate(() => {
      const tops = (selector) => new Set([...document.querySelectorAll(selector)]
        .map((e) => Math.round(e.getBoundingClientRect().top + e.getBoundingClientRect().height / 2)));
      return {controls: tops('header > h1, .controls > *').size, output: tops('.output-bar > *').size};
    });
    expect(rows.controls === 1 && rows.output === 1, `rows at 1280 px: ${JSON.stringify(rows)}`);
    await page.setViewport({width: 800, height: 1000});
    try {
      const narrow = await page.evaluate(() => ({scroll: document.documentElement.scrollWidth,
        editor: document.getElementById('editor').getBoundingClientRect().width,
        output: document.getElementById('output').getBoundingClientRect().width}));
      expect(narrow.scroll <= 800 && narrow.editor >= 400 && narrow.output >= 400, `at 800 px: ${JSON.stringify(narrow)}`);
    } finally {
      await page.setViewport({width: 1280, height: 1000});
    }
  });
}

// The marks of the page's check on the editor: the lines they are on and,
// for each, the message that hovering its gutter marker shows.
async function lintMarks(page) {
  return page.$$eval('.cm-lintRange', (ranges) => ranges.map((range) => {
    const line = range.closest('.cm-line');
    return [...line.parentNode.children].indexOf(line) + 1;
  }));
}

async function lintMessage(page) {
  await page.hover('.cm-lint-marker');
  await page.waitForSelector('.cm-tooltip-lint', {timeout: 5000});
  const message = await page.$eval('.cm-tooltip-lint', (e) => e.textContent);
  await page.mouse.move(0, 0);
  return message;
}

// Waits for the checks that the last change asked for, and gives the lines
// of the marks they left.
async function checkedMarks(page, since) {
  await page.waitForFunction((since) => {
    const checker = window.toyPage.checker;
    return checker.finished > since && checker.idle;
  }, {timeout: 20000, polling: 50}, since);
  return lintMarks(page);
}

const checksDone = (page) => page.evaluate(() => window.toyPage.checker.finished);

async function diagnosticsChecks(page) {
  await check(page, 'diagnostics: mistakes typed are marked on their lines with their messages, and a mark goes ' +
      'once its mistake is mended', async () => {
    await fill(page, 'line-interpreter', 'prog.a', 'log("ok")\n', '');
    let since = await checksDone(page);
    await typeInEditor(page, 'log(nobody)\nlog(nor)\nend\n');
    const typed = await page.$eval('.cm-content', (e) => e.innerText);
    expect(typed.includes('log(nobody)\nlog(nor)\nend'), `typing was lost: ${JSON.stringify(typed)}`);
    let lines = await checkedMarks(page, since);
    expect(JSON.stringify(lines) === '[2,3]', `marks on lines ${JSON.stringify(lines)}, not 2 and 3`);
    const message = await lintMessage(page);
    expect(message.includes('nobody'), `message ${JSON.stringify(message)}`);
    // nobody becomes a text: the mark of line 2 stays until a check finds it mended.
    since = await checksDone(page);
    await page.evaluate(() => {
      const view = window.toyPage.files.view;
      const from = view.state.doc.line(2).from;
      view.dispatch({changes: {from: from + 4, to: from + 10, insert: '"x"'}});
    });
    lines = await checkedMarks(page, since);
    expect(JSON.stringify(lines) === '[3]', `marks on lines ${JSON.stringify(lines)} once line 2 is mended`);
  });

  await check(page, 'diagnostics: a mistake in an included file is marked in that file, and its _include line ' +
      'in the one that runs', async () => {
    const since = await checksDone(page);
    await load(page, {program: 'line-interpreter', main: 'prog.a', files: [
      {name: 'prog.a', text: '_include(lib.a)\nlog("ok")\nend\n'},
      {name: 'lib.a', text: '_str fine equ 1\nlgo("typo")\n'}]});
    const shown = await checkedMarks(page, since);
    expect(JSON.stringify(shown) === '[1]', `marks in prog.a on lines ${JSON.stringify(shown)}, not 1`);
    await page.evaluate(() => window.toyPage.files.show(1));
    const lines = await lintMarks(page);
    expect(JSON.stringify(lines) === '[2]', `marks in lib.a on lines ${JSON.stringify(lines)}, not 2`);
  });

  await check(page, 'diagnostics: each semicolon program checks with its own keyword set', async () => {
    const script = 'LOG "ok";\nINPUT x;\nEND;\n';
    for (const [program, wanted] of [['semicolon-interpreter-core', '[2]'], ['semicolon-interpreter', '[]']]) {
      const since = await checksDone(page);
      await fill(page, program, 'prog.semi', script, '');
      const lines = await checkedMarks(page, since);
      expect(JSON.stringify(lines) === wanted, `${program}: marks on lines ${JSON.stringify(lines)}, not ${wanted}`);
    }
  });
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

  await check(page, 'calls: a function nests 1000 deep, the bound, and the call past it fails as on the console',
    async () => {
      const script = 'func f\n log("deeper")\n f()\n end\n}\nf()\nlog("done")\nend\n';
      await fill(page, 'line-interpreter', 'prog.a', script, '');
      const end = await runToEnd(page, 20000);
      expect(end.state === 'done' && end.exit === '0', `ended as ${end.text}`);
      expectLines(text(await output(page, 'stdout')), [...Array(1000).fill('deeper'), 'done'], 'standard output');
    });

  await check(page, 'stop: an endless script ends within a second and the page runs the next one', async () => {
    const endless = 'func twice\n twice()\n twice()\n end\n}\ntwice()\nend\n';  // 2^1000 calls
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
      // The longest task of the page's own thread while the run goes on: a
      // page that keeps answering does its work in short tasks. The gap
      // between two frames would also count the time that a loaded machine
      // gives the browser none, while the page waits with nothing to do.
      window.longestTask = 0;
      window.tasks = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
          window.longestTask = Math.max(window.longestTask, entry.duration);
        }
      });
      window.tasks.observe({entryTypes: ['longtask']});
    });
    const started = Date.now();
    const end = await runToEnd(page, 120000);
    const took = Date.now() - started;
    const longest = await page.evaluate(() => {
      window.tasks.disconnect();
      return window.longestTask;
    });
    expect(end.state === 'done' && end.exit === '0', `ended as ${end.text}`);
    const shown = await page.$eval('#output', (e) => e.textContent.split('\n').length - 1);
    const all = text(await output(page, 'stdout')).split('\n');
    expect(all.length === 1000002 && all[999999] === 'message number 0999999' && ELAPSED.test(all[1000000]),
      `downloaded ${all.length - 1} lines, ending ${JSON.stringify(all.slice(-3))}`);
    expect(shown === 10000, `${shown} lines on screen`);
    // A loaded machine stretches every task and the run alike: the bound
    // grows with the run, so that only a page that stops for a part of it
    // fails (unloaded, the longest task is 2 to 4 % of the run; a page that
    // took the output in one task would stop for a third of it or more).
    const bound = Math.max(1000, took / 10);
    expect(longest < bound, `the page froze for ${Math.round(longest)} ms in one task, of ${took} ms in all`);
    console.log(`a million lines: ${took} ms from Run to the exit status, the program's time line ` +
      `${all[1000000]} s, longest task ${Math.round(longest)} ms`);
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
  await diagnosticsChecks(page);
  await fileChecks(page);
  await playgroundChecks(page);
} finally {
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
  fs.rmSync(scratch, {recursive: true, force: true});
}
fs.writeFileSync(resultsFile, JSON.stringify(results));
