// Takes from the user's manual what the editor shows beside the program: each
// command's operands and effect (the table of commands, and the section that
// tells of it) and each error message's cause and fix (the error table),
// with the anchors of their sections, and what the Help panel lists (the
// commands by their sections, the colours, the operators, the shapes of a
// program), into a classic script for the page.
// Every command and message of the interpreter's tables must be in the
// manual, so a new one cannot reach the page without its help text. The
// native tests check the same (tests/docs/check_manual.py), so a change to
// the manual that this would refuse fails there first.
// Usage: node bundle_manual.js LANGUAGE_MD TABLES_JSON OUT_JS
'use strict';
const fs = require('fs');

const [manualFile, tablesFile, outFile] = process.argv.slice(2);
const lines = fs.readFileSync(manualFile, 'utf8').split('\n');
const tables = JSON.parse(fs.readFileSync(tablesFile, 'utf8'));

// The anchor a heading gets where the manual is shown (lower case, no
// punctuation but hyphens, blanks as hyphens).
function anchor(heading) {
  return heading.toLowerCase().replace(/[^a-z0-9 \-]/g, '').replace(/ /g, '-');
}

function cells(line) {
  return line.replace(/^\|/, '').replace(/\|$/, '').split('|').map((c) => c.trim());
}

// The rows of the table whose header row is exactly these columns, with the
// anchor of the section it stands in.
function table(header) {
  let section = '';
  for (let i = 0; i < lines.length; i++) {
    const heading = lines[i].match(/^#+ (.*)$/);
    if (heading) section = anchor(heading[1]);
    if (lines[i].startsWith('|') && cells(lines[i]).join('|') === header.join('|')) {
      const rows = [];
      for (let j = i + 2; j < lines.length && lines[j].startsWith('|'); j++) rows.push(cells(lines[j]));
      return { section, rows };
    }
  }
  throw new Error(`no table ${header.join(' | ')} in ${manualFile}`);
}

// Markdown's inline code and emphasis as plain text.
const plain = (text) => text.replace(/`([^`]*)`/g, '$1').replace(/\*([^*]*)\*/g, '$1');

const commandTable = table(['Command', 'Operands', 'Effect']);
const commands = {};
for (const [name, operands, effect] of commandTable.rows) {
  commands[name] = { operands: plain(operands), effect: plain(effect), section: commandTable.section };
}
// A command's own section: the first heading that names it.
for (const line of lines) {
  const heading = line.match(/^###+ (.*)$/);
  if (!heading) continue;
  for (const name of Object.keys(commands)) {
    if (new RegExp(`\\b${name}\\b`).test(heading[1]) && commands[name].section === commandTable.section) {
      commands[name].section = anchor(heading[1]);
    }
  }
}
for (const command of tables.commands) {
  if (!commands[command.name]) throw new Error(`command ${command.name} is not in the manual's table of commands`);
}

const errorTable = table(['Message', 'Cause', 'Fix']);
const errors = errorTable.rows.map(([message, cause, fix]) => ({
  // The message as a pattern: '...' and CMD stand for a name, REASON for the system's words.
  pattern: '^' + message.replace(/[.*+?^${}()|[\]\\]/g, '\\$&').replace(/'\\\.\\\.\\\.'/g, "'.*'")
    .replace(/^CMD/, '\\S*').replace(/REASON$/, '.*') + '$',
  message, cause: plain(cause), fix: plain(fix),
}));
for (const message of tables.messages) {
  const example = message.replace(/%s/g, 'X');
  if (!errors.some((e) => new RegExp(e.pattern).test(example) || new RegExp(e.pattern).test(message.replace(/'%s'/g, "'X'")))) {
    // The maths reports leave the run going and are told of beside the table.
    if (!/DOMAIN|SING/.test(message)) throw new Error(`message "${message}" is not in the manual's error table`);
  }
}

// The Help panel's parts: the commands in the groups of the manual's
// sections on them ("Turning: TURN and POINT" gives "Turning"), the colours'
// numbers and names, the operators of conditions, and the shapes a program
// is built of, each with its first sentence and its form.
// A command no heading names goes with the first section whose opening
// paragraph does (ASSIGN, with "Variables").
const groups = [];
const headings = lines.map((line, at) => ({ line, at })).filter((h) => /^###+ /.test(h.line));
function opening(at) {
  const paragraph = [];
  let i = at + 1;
  while (i < lines.length && lines[i].trim() === '') i++;
  for (; i < lines.length && lines[i].trim() !== ''; i++) paragraph.push(lines[i]);
  return paragraph.join(' ');
}
for (const { line, at } of headings) {
  const heading = line.match(/^###+ (?:[0-9.]+ )?(.*)$/);
  const section = anchor(line.replace(/^#+ /, ''));
  const names = Object.keys(commands).filter((name) => commands[name].section === section);
  groups.push({ title: heading[1].split(':')[0].trim(), section, commands: names, at });
}
for (const name of Object.keys(commands)) {
  if (groups.some((g) => g.commands.includes(name))) continue;
  const told = groups.find((g) => new RegExp(`\\b${name}\\b`).test(opening(g.at)));
  if (!told) throw new Error(`command ${name} has no section that tells of it in ${manualFile}`);
  told.commands.push(name);
}
for (const g of groups) delete g.at;
for (let i = groups.length - 1; i >= 0; i--) if (groups[i].commands.length === 0) groups.splice(i, 1);

const colourTable = table(['Number', 'Colour', 'Number', 'Colour']);
const colours = colourTable.rows.flatMap(([n1, c1, n2, c2]) => [[n1, c1], [n2, c2]])
  .map(([number, name]) => ({ number: Number(number), name })).sort((a, b) => a.number - b.number);
if (colours.length !== 16 || colours.some((c, i) => c.number !== i)) throw new Error('the colours are not 0 to 15');

const operatorTable = table(['Operator', 'True when']);
const operators = operatorTable.rows.map(([operator, meaning]) => ({ operator: plain(operator), meaning: plain(meaning) }));

function structure(title) {
  const start = lines.findIndex((line) => /^#+ /.test(line) && line.replace(/^#+ (?:[0-9.]+ )?/, '') === title);
  if (start < 0) throw new Error(`no section "${title}" in ${manualFile}`);
  let end = start + 1;
  while (end < lines.length && !/^#+ /.test(lines[end])) end++;
  const body = lines.slice(start + 1, end);
  const first = body.findIndex((line) => line.trim() !== '');
  const paragraph = [];
  for (let i = first; i < body.length && body[i].trim() !== '' && !body[i].startsWith('    '); i++) paragraph.push(body[i]);
  const text = paragraph.join(' ');
  // The form: an indented line of the section, or the first code of its
  // first paragraph that is more than a sign.
  const indented = body.find((line) => /^ {4}\S/.test(line));
  const code = (text.match(/`[^`]*`/g) || []).map((c) => c.slice(1, -1)).find((c) => c.includes(' '));
  const sentence = plain(text).split(/(?<=\.) /)[0].replace(/:$/, '');
  return { title, section: anchor(lines[start].replace(/^#+ /, '')), text: sentence,
    form: indented ? indented.trim() : code || '' };
}
const structures = ['Comments', 'Subroutines', 'Conditionals', 'While loops'].map(structure);

const manual = { commands, errors, errorSection: errorTable.section, groups, colours, operators, structures };
fs.writeFileSync(outFile, '// Generated by the browser build from docs/language.md.\n' +
  'var KospelManual = ' + JSON.stringify(manual) + ';\n');
