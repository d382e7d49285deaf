// Checks the page's catalogues of words and joins them into one JSON file
// for the page's bundle: one catalogue a language (words/LANGUAGE.json), one
// key a message in ICU MessageFormat. English is the page's own words
// (words/en.json) and the diagnostics' explanations, whose English rows the
// interpreter's tables give (kospel_tables: "explanations", each an id and
// its template), under "explain.ID". The build fails when a translation
// lacks a key, has one English does not, does not parse, or names other
// placeholders than the English message does.
// Usage: node bundle_words.js WORDS_DIR TABLES_JSON OUT_JSON
'use strict';
const fs = require('fs');
const path = require('path');
// The parser is an ES module: imported, not required, so that the Node.js
// of every supported Debian (18 and later) can load it.
const parser = import('@formatjs/icu-messageformat-parser');

// The names of a message's placeholders, those inside its choices too.
function placeholders({ parse, TYPE }, message, where) {
  const names = new Set();
  const visit = (elements) => {
    for (const element of elements) {
      if (element.type === TYPE.literal || element.type === TYPE.pound) continue;
      names.add(element.value);
      if (element.options) for (const option of Object.values(element.options)) visit(option.value);
      if (element.children) visit(element.children);
    }
  };
  try {
    visit(parse(message));
  } catch (error) {
    throw new Error(`${where}: does not parse as ICU MessageFormat (${error.message}): ${message}`);
  }
  return [...names].sort().join(',');
}

// The catalogues checked against English; returns them with English's
// explanations in, or throws naming every fault found.
async function checkCatalogues(wordsDir, tables) {
  const icu = await parser;
  const english = JSON.parse(fs.readFileSync(path.join(wordsDir, 'en.json'), 'utf8'));
  for (const row of tables.explanations) english['explain.' + row.id] = row.english;
  const catalogues = { en: english };
  const faults = [];
  for (const file of fs.readdirSync(wordsDir).filter((f) => f.endsWith('.json') && f !== 'en.json').sort()) {
    const language = file.replace(/\.json$/, '');
    const words = JSON.parse(fs.readFileSync(path.join(wordsDir, file), 'utf8'));
    for (const key of Object.keys(english)) {
      if (!(key in words)) faults.push(`${file}: no "${key}"`);
      else if (!key.startsWith('language.')) {
        try {
          const want = placeholders(icu, english[key], `en ${key}`);
          const have = placeholders(icu, words[key], `${file} ${key}`);
          if (want !== have) faults.push(`${file}: "${key}" has the placeholders {${have}}, English {${want}}`);
        } catch (error) {
          faults.push(error.message);
        }
      }
    }
    for (const key of Object.keys(words)) if (!(key in english)) faults.push(`${file}: "${key}" is no English key`);
    catalogues[language] = words;
  }
  if (faults.length > 0) throw new Error('the catalogues of words:\n  ' + faults.join('\n  '));
  return catalogues;
}

if (require.main === module) {
  const [wordsDir, tablesFile, outFile] = process.argv.slice(2);
  const tables = JSON.parse(fs.readFileSync(tablesFile, 'utf8'));
  checkCatalogues(wordsDir, tables).then(
    (catalogues) => fs.writeFileSync(outFile, JSON.stringify(catalogues)),
    (error) => {
      console.error(error.message);
      process.exit(1);
    });
}

module.exports = { checkCatalogues };
