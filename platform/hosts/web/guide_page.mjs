// The guide as a page of the site: the Markdown of docs/GUIDE.md (headings, paragraphs,
// numbered and plain lists, pictures, bold, code and links) turned into HTML.
//   node guide_page.mjs GUIDE.md OUT.html
import fs from 'node:fs';

const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
                             .replace(/"/g, '&quot;');

function inline(text) {
  return escape(text)
    .replace(/`([^`]+)`/g, '<code>$1</code>')
    .replace(/\*\*([^*]+)\*\*/g, '<strong>$1</strong>')
    .replace(/\*([^*\s][^*]*)\*/g, '<em>$1</em>')
    .replace(/!\[([^\]]*)\]\(([^)\s]+)\)/g, '<img src="$2" alt="$1">')
    .replace(/\[([^\]]+)\]\(([^)\s]+)\)/g, '<a href="$2">$1</a>');
}

export function guideHtml(markdown) {
  const out = [];
  let paragraph = [], list = null;  // list: {tag, items: [[lines]]}
  const flush = () => {
    if (paragraph.length) out.push(`<p>${inline(paragraph.join(' '))}</p>`);
    paragraph = [];
    if (list) out.push(`<${list.tag}>${list.items.map((i) => `<li>${inline(i.join(' '))}</li>`).join('\n')}</${list.tag}>`);
    list = null;
  };
  for (const line of markdown.split('\n')) {
    const heading = /^(#{1,4}) (.*)$/.exec(line);
    const item = /^(\d+\.|[-*]) (.*)$/.exec(line);
    const picture = /^!\[([^\]]*)\]\(([^)\s]+)\)$/.exec(line);
    if (line.trim() === '') {
      flush();
    } else if (heading) {
      flush();
      out.push(`<h${heading[1].length}>${inline(heading[2])}</h${heading[1].length}>`);
    } else if (picture) {
      flush();
      out.push(`<figure><img src="${escape(picture[2])}" alt="${escape(picture[1])}"></figure>`);
    } else if (item) {
      const tag = /\d/.test(item[1]) ? 'ol' : 'ul';
      if (paragraph.length || (list && list.tag !== tag)) flush();
      list ??= { tag, items: [] };
      list.items.push([item[2]]);
    } else if (list && /^\s/.test(line)) {
      list.items[list.items.length - 1].push(line.trim());
    } else {
      if (list) flush();
      paragraph.push(line.trim());
    }
  }
  flush();
  const title = /^# (.*)$/m.exec(markdown)?.[1] ?? 'Guide';
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>orvale: ${escape(title)}</title>
<link rel="icon" href="data:,">
<style>
  body { margin: 8px auto; max-width: 46em; padding: 0 8px; color: #222; font: 15px/1.5 sans-serif; }
  img { max-width: 100%; height: auto; }
  figure { margin: 1em 0; }
  code { font-size: 90%; }
</style>
</head>
<body>
<p><a href="./">Back to the program</a></p>
${out.join('\n')}
</body>
</html>
`;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [source, target] = process.argv.slice(2);
  fs.writeFileSync(target, guideHtml(fs.readFileSync(source, 'utf8')));
}
