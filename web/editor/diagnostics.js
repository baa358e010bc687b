// The page's diagnostics: the program checks the file that runs (`--check`,
// in a worker of its own, so that a run and typing never wait for it), a
// while after the last edit, and the editor marks each report on the file
// it names, with its message.
import {setDiagnostics} from '@codemirror/lint';

export const CHECK_DELAY = 250;  // milliseconds after the last edit
const CHECK_LONGEST = 10000;     // a check still going then is given up

// One report a line: FILE:LINE:COLUMN: SEVERITY: MESSAGE, where LINE and
// COLUMN count from 1 and COLUMN counts the bytes of the line's UTF-8.
const REPORT = /^(.+?):(\d+):(\d+): (warning|error): (.*)$/;

export function parseReports(text) {
  const reports = [];
  for (const line of text.split('\n')) {
    const match = REPORT.exec(line);
    if (match) {
      reports.push({file: match[1].replace(/^(\.\/)+/, ''), line: Number(match[2]), column: Number(match[3]),
        severity: match[4], message: match[5]});
    }
  }
  return reports;
}

// A report's place in a document: from its column to the end of its line,
// or the whole line when the column lies past its end; a line past the end
// of the document is its last line.
function rangeOf(doc, report) {
  const line = doc.line(Math.min(Math.max(report.line, 1), doc.lines));
  let from = line.from;
  for (let byte = 1; byte < report.column && from < line.to;) {
    const code = line.text.codePointAt(from - line.from);
    byte += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    from += code > 0xffff ? 2 : 1;
  }
  if (from >= line.to) {
    from = line.from;
  }
  return {from, to: Math.max(line.to, from)};
}

export function diagnosticsFor(doc, reports, name) {
  return reports.filter((report) => report.file === name).map((report) => ({
    ...rangeOf(doc, report), severity: report.severity, message: report.message, source: 'check',
  }));
}

// Runs the checks in its worker, one at a time: edits during a check ask for
// one more, with the files as they are when it starts. `files()` gives
// {program, main, files} of the moment, or null when there is nothing to
// check; `received(reports)` hears each finished check.
export class Checker {
  constructor(workerUrl, files, received) {
    this.workerUrl = workerUrl;
    this.files = files;
    this.received = received;
    this.timer = null;
    this.busy = false;
    this.finished = 0;  // checks done, for the page's tests
    this.again = false;
    this.reports = [];
    this.spawn();
  }

  spawn() {
    this.worker = new Worker(this.workerUrl);
    this.worker.onmessage = (event) => this.receive(event.data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.finish(null);
    };
  }

  schedule() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      this.start();
    }, CHECK_DELAY);
  }

  // Neither a check going nor one asked for.
  get idle() {
    return !this.busy && !this.again && this.timer === null;
  }

  start() {
    if (this.busy) {
      this.again = true;
      return;
    }
    const job = this.files();
    if (!job) {
      this.finish([]);
      return;
    }
    const {program, main, files} = job;
    this.busy = true;
    this.output = '';
    this.giveUp = setTimeout(() => {
      this.worker.terminate();
      this.spawn();
      this.finish(null);
    }, CHECK_LONGEST);
    this.worker.postMessage({type: 'run', program, main, files, input: '', options: ['--check'],
      endOfInput: true});
  }

  receive(message) {
    if (message.type === 'stdout' || message.type === 'stderr') {
      this.output += new TextDecoder().decode(message.bytes);
    } else if (message.type === 'exit' || message.type === 'crash') {
      this.finish(parseReports(this.output));
    }
  }

  finish(reports) {
    clearTimeout(this.giveUp);
    this.busy = false;
    this.finished++;
    if (reports) {
      this.reports = reports;
      this.received(reports);
    }
    if (this.again) {
      this.again = false;
      this.start();
    }
  }
}

// The reports on the file that the view shows.
export function showReports(view, reports, name) {
  view.dispatch(setDiagnostics(view.state, diagnosticsFor(view.state.doc, reports, name)));
}
