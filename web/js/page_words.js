// The page in the learner's own language: the catalogues of words (one a
// language, one key a message, in ICU MessageFormat, checked and joined by
// tools/bundle_words.js), formatted by intl-messageformat. The language is
// the one chosen in the page's menu (kept in the browser), or else the
// browser's, or else English; <html lang dir> follow it, and an Arabic page
// is laid out right to left (the program, the picture and the trace stay
// left to right: they are the language's own). The language's messages stay
// exactly as kospeltr writes them; the words beside them are translated.
// Bundled by esbuild into dist/kospel-words.js as window.KospelWords.
import { IntlMessageFormat } from 'intl-messageformat';
import catalogues from '../dist/word-catalogues.json';

const StoreKey = 'kospel-language';
const formats = new Map();
const listeners = [];

function stored() {
  try {
    return localStorage.getItem(StoreKey);
  } catch {
    return null;
  }
}

// The catalogue's language for a language the browser names: exactly, or
// by its first part (pt-PT finds pt-BR, de-AT finds de).
function known(name) {
  if (!name) return null;
  const codes = Object.keys(catalogues);
  const exact = codes.find((code) => code.toLowerCase() === name.toLowerCase());
  if (exact) return exact;
  const first = name.split('-')[0].toLowerCase();
  return codes.find((code) => code.split('-')[0].toLowerCase() === first) || null;
}

function startLanguage() {
  const keep = known(stored());
  if (keep) return keep;
  for (const name of navigator.languages || [navigator.language]) {
    const found = known(name);
    if (found) return found;
  }
  return 'en';
}

let language = startLanguage();

// A message in the language shown (or in English, should it lack one) with
// its placeholders filled.
function words(key, args) {
  const catalogue = key in catalogues[language] ? language : 'en';
  const text = catalogues[catalogue][key];
  if (text === undefined) return key;
  const id = catalogue + '\u0000' + key;
  if (!formats.has(id)) formats.set(id, new IntlMessageFormat(text, catalogue));
  return formats.get(id).format(args);
}

function has(key) {
  return key in catalogues.en;
}

// The page's own words where they stand in the document.
function apply(root) {
  document.documentElement.lang = language;
  document.documentElement.dir = catalogues[language]['language.direction'] || 'ltr';
  for (const element of root.querySelectorAll('[data-words]')) element.textContent = words(element.dataset.words);
  for (const element of root.querySelectorAll('[data-words-title]')) element.title = words(element.dataset.wordsTitle);
}

function choose(code) {
  const found = known(code) || 'en';
  language = found;
  try {
    localStorage.setItem(StoreKey, found);
  } catch {
    // A browser that keeps nothing shows the language for this visit only.
  }
  apply(document);
  for (const listener of listeners) listener(found);
}

// The menu of languages, each by its own name.
function attachMenu(select) {
  select.textContent = '';
  for (const code of Object.keys(catalogues)) {
    const option = document.createElement('option');
    option.value = code;
    option.lang = code;
    option.textContent = catalogues[code]['language.name'];
    select.append(option);
  }
  select.value = language;
  select.addEventListener('change', () => choose(select.value));
}

window.KospelWords = {
  words, has, apply, choose, attachMenu,
  get language() { return language; },
  onChange: (listener) => listeners.push(listener),
};
apply(document);
