// Print layout. The prepare functions build #printRoot, which only the print media
// shows (see kestrova.css); the screen layout is never changed, so the page is back
// to its screen layout as soon as printing or the preview ends.
//
// The page numbers need the page breaks to be ours: the content is measured at the
// printed width and packed into sheets of a fixed height, each ending in its footer
// with "Page X of Y".
(function (root) {
    'use strict';

    const K = root.Kestrova;

    const el = K.render.el;

    function display(field, value) {
        if (value === true)
            return 'Yes';
        if (typeof value !== 'string' || value === '')
            return '';
        if (field.type === 'date')
            return K.dates.toUs(value);
        if (field.type === 'time') {
            const m = /^(\d{2}):(\d{2})$/.exec(value);
            if (m)
                return ((Number(m[1]) + 11) % 12 + 1) + ':' + m[2] + (Number(m[1]) < 12 ? ' a.m.' : ' p.m.');
        }
        if (field.options) {
            const option = field.options.filter(function (o) { return o.value === value; })[0];
            return option ? option.label : value;
        }
        return value;
    }

    function checkBox(checked, label) {
        const span = el('span', 'p-check' + (checked ? ' on' : ''));
        const box = el('span', 'p-box', checked ? 'X' : '');
        box.setAttribute('aria-hidden', 'true');
        span.appendChild(box);
        span.appendChild(el('span', '', label));
        return span;
    }

    function Printer(record, ctx) {
        this.record = record;
        this.get = ctx.get;
        this.status = ctx.status;
    }

    // An optional section that the agency's form lets go unprinted when nothing in it
    // is filled in (the State determination of the MCSA-5875).
    Printer.prototype.isEmpty = function (section) {
        const get = this.get;
        return K.forms.fieldsOf({ sections: [section] }).every(function (entry) {
            const value = get(entry.field.path);
            return value === undefined || value === '' || value === false;
        });
    };

    // A field with `printWhen(get)` prints blank unless it holds (CA-20 item 10 prints
    // the dates of the status ticked only).
    Printer.prototype.field = function (f) {
        const value = f.printWhen && !f.printWhen(this.get) ? '' : this.get(f.path);
        const cell = el('div', 'p-field span-' + (f.width || 3));
        if (f.type === 'checkbox') {
            cell.classList.add('p-checkfield');
            cell.appendChild(checkBox(value === true, f.label));
            return cell;
        }
        cell.appendChild(el('div', 'p-label', f.label));
        if (f.type === 'radio') {
            const options = el('div', 'p-options' + (f.vertical ? ' vertical' : ''));
            f.options.forEach(function (o) { options.appendChild(checkBox(value === o.value, o.label)); });
            cell.appendChild(options);
            return cell;
        }
        const text = (f.prefix && value ? f.prefix : '') + display(f, value) + (f.unit && value ? ' ' + f.unit : '');
        cell.appendChild(el('div', 'p-value' + (f.type === 'textarea' ? ' long' : ''), text));
        return cell;
    };

    Printer.prototype.computed = function (item) {
        const cell = el('div', 'p-field span-' + (item.width || 3));
        cell.appendChild(el('div', 'p-label', item.label));
        let value = '';
        try {
            value = item.compute(this.get) || '';
        } catch (e) {
            value = '';
        }
        cell.appendChild(el('div', 'p-value computed', value));
        return cell;
    };

    Printer.prototype.block = function (block, definition) {
        const self = this;
        if (block.row) {
            // A computed helper with a button, or one marked for the screen, is not part of the agency's form.
            const printed = block.row.filter(function (f) { return !f.screenOnly && !f.action; });
            if (!printed.length)
                return el('div');
            const row = el('div', 'p-row');
            printed.forEach(function (f) {
                row.appendChild(f.type === 'computed' ? self.computed(f) : self.field(f));
            });
            return row;
        }
        switch (block.type) {
        case 'heading': return el('h3', 'p-heading', block.text);
        case 'subheading': return el('p', 'p-subheading', block.text);
        case 'note': return el('p', 'p-note', block.text);
        case 'computed': return block.screenOnly || block.action ? el('div') : this.computed(block);
        case 'status': return this.statusBlock(definition);
        case 'choices': return this.choices(block);
        case 'table': return this.table(block);
        case 'signature': return this.signature(block);
        default: return el('div');
        }
    };

    // A blank line to sign by hand and a date line for each signer, labelled as on the
    // agency's form, side by side when a block has several signers; the signer's name
    // and a date already in the record stand on the lines. One block, never split.
    Printer.prototype.signature = function (block) {
        const get = this.get;
        const sig = el('div', 'p-signature');
        (block.signers || [block]).forEach(function (s) {
            const name = (s.namePaths || []).map(get).filter(function (v) { return typeof v === 'string' && v; }).join(', ');
            const date = s.datePath ? get(s.datePath) : '';
            const sign = el('div', 'p-sign');
            sign.appendChild(el('div', 'p-sign-line'));
            sign.appendChild(el('div', 'p-label', s.label + (name ? ' \u2014 ' + name : '')));
            const when = el('div', 'p-sign-date');
            when.appendChild(el('div', 'p-sign-line', typeof date === 'string' ? K.dates.toUs(date) : ''));
            when.appendChild(el('div', 'p-label', s.dateLabel || 'Date'));
            sig.appendChild(sign);
            sig.appendChild(when);
        });
        return sig;
    };

    // A long table (the a-to-t activity grid) prints its rows in two halves side by
    // side, so that its section fits on a page with the rest of the form.
    Printer.prototype.table = function (block) {
        const self = this;
        const halves = block.printColumns || (block.rows.length > 12 ? 2 : 1);
        const rows = Math.ceil(block.rows.length / halves);
        const table = el('table', 'p-table' + (halves > 1 ? ' two-columns' : ''));
        table.appendChild(el('caption', '', block.caption));
        const head = el('tr');
        for (let h = 0; h < halves; ++h) {
            head.appendChild(el('th', 'p-rowlabel' + (h ? ' p-split' : '')));
            block.columns.forEach(function (c) { head.appendChild(el('th', 'p-colhead', c)); });
        }
        table.appendChild(head);
        for (let r = 0; r < rows; ++r) {
            const tr = el('tr');
            for (let h = 0; h < halves; ++h) {
                const row = block.rows[h * rows + r];
                if (!row) {
                    const filler = el('td', 'p-split');
                    filler.colSpan = 1 + block.columns.length;
                    tr.appendChild(filler);
                    continue;
                }
                tr.appendChild(el('th', h ? 'p-split' : '', row.label));
                row.cells.forEach(function (cell) {
                    if (!cell) {
                        tr.appendChild(el('td', 'p-none'));
                        return;
                    }
                    const value = self.get(cell.path);
                    const text = typeof value === 'string' && value !== ''
                        ? (cell.prefix || '') + value + (cell.unit ? ' ' + cell.unit : '') : '';
                    tr.appendChild(el('td', '', text));
                });
            }
            table.appendChild(tr);
        }
        return table;
    };

    // A long yes/no list prints in two columns so that its section fits on a page;
    // a list may ask for its own number of columns (`printColumns`).
    Printer.prototype.choices = function (block) {
        const self = this;
        const columns = block.printColumns || (!block.comment && block.items.length > 16 ? 2 : 1);
        const table = el('table', 'p-choices' + (columns > 1 ? ' two-columns' : ''));
        const thead = el('thead');
        const head = el('tr');
        for (let c = 0; c < columns; ++c) {
            head.appendChild(el('th', 'p-num' + (c ? ' p-split' : ''), '#'));
            head.appendChild(el('th', '', c ? '' : block.legend));
            block.options.forEach(function (o) { head.appendChild(el('th', 'p-opt', o.label)); });
            if (block.comment)
                head.appendChild(el('th', '', 'Comment'));
        }
        thead.appendChild(head);
        table.appendChild(thead);
        const tbody = el('tbody');
        const rows = Math.ceil(block.items.length / columns);
        for (let r = 0; r < rows; ++r) {
            const tr = el('tr');
            for (let c = 0; c < columns; ++c) {
                const item = block.items[c * rows + r];
                if (!item) {
                    const filler = el('td', c ? 'p-split' : '');
                    filler.colSpan = 2 + block.options.length + (block.comment ? 1 : 0);
                    tr.appendChild(filler);
                    continue;
                }
                const value = self.get(item.path);
                tr.appendChild(el('td', 'p-num' + (c ? ' p-split' : ''), item.number));
                tr.appendChild(el('td', '', item.label));
                block.options.forEach(function (o) {
                    const td = el('td', 'p-opt');
                    td.appendChild(checkBox(value === o.value, ''));
                    tr.appendChild(td);
                });
                if (block.comment) {
                    const note = self.get(item.commentPath);
                    tr.appendChild(el('td', 'p-comment', typeof note === 'string' ? note : ''));
                }
            }
            tbody.appendChild(tr);
        }
        table.appendChild(tbody);
        return table;
    };

    Printer.prototype.statusBlock = function (definition) {
        const status = this.status ? this.status(definition.id) : null;
        if (!status || status.ready)
            return el('div');
        const box = el('div', 'p-not-ready');
        box.appendChild(el('strong', '', 'NOT READY \u2014 NOT A VALID CERTIFICATE'));
        box.appendChild(el('span', '', ' \u2014 ' + status.errors + (status.errors === 1 ? ' blocking error' : ' blocking errors')
            + ' found on validation; do not issue.'));
        return box;
    };

    // Lays out one form. Returns the article and the parts the sheets are packed from:
    // `head` (letterhead, title, banner) and each printed section with its lead
    // (title and note) and its blocks.
    Printer.prototype.form = function (definition) {
        const self = this;
        // `printClass` gives a form print rules of its own (a smaller type, say).
        const article = el('article', 'p-form' + (definition.printClass ? ' ' + definition.printClass : ''));
        article.dataset.form = definition.id;
        const header = el('header', 'p-header');
        const left = el('div', 'p-title');
        left.appendChild(el('div', 'p-agency', definition.agency || ''));
        left.appendChild(el('h1', '', definition.code + '  ' + definition.title));
        const right = el('div', 'p-omb');
        right.appendChild(el('div', '', definition.omb || ''));
        right.appendChild(el('div', '', definition.revision || ''));
        header.appendChild(left);
        header.appendChild(right);
        const head = [];
        if (definition.letterhead)
            head.push(this.letterhead());
        head.push(header);
        if (definition.banner)
            head.push(el('p', 'p-banner', definition.banner));
        head.forEach(function (node) { article.appendChild(node); });
        const sections = [];
        definition.sections.forEach(function (section) {
            if (section.screenOnly || (section.omitWhenEmpty && self.isEmpty(section)))
                return;
            // `printClass` lets a form lay out one section of its own on paper.
            const className = 'p-section' + (section.printClass ? ' ' + section.printClass : '');
            const s = el('section', className);
            const lead = [el('h2', '', section.title)];
            if (section.note && !section.screenNote)
                lead.push(el('p', 'p-note', section.note));
            let blocks = section.blocks.map(function (block) { return self.block(block, definition); });
            // A section of short lists may flow them in columns (`printColumns`); the
            // columns then move to another sheet as one block, never split.
            if (section.printColumns > 1) {
                const flow = el('div', 'p-columns p-columns-' + section.printColumns);
                blocks.forEach(function (node) { flow.appendChild(node); });
                blocks = [flow];
            }
            lead.concat(blocks).forEach(function (node) { s.appendChild(node); });
            article.appendChild(s);
            sections.push({ el: s, className: className, title: section.title, lead: lead, blocks: blocks });
        });
        // A form given to an employer names the employee, not the patient, on every page.
        const who = definition.footerName ? definition.footerName(self.get) : '';
        return { article: article, head: head, sections: sections, code: definition.code, who: who,
            printClass: definition.printClass || '' };
    };

    // The clinic's name, address and numbers at the top of the clinic's own forms.
    Printer.prototype.letterhead = function () {
        const get = this.get;
        function value(path) {
            const v = get(path);
            return typeof v === 'string' ? v : '';
        }
        const head = el('div', 'p-letterhead');
        head.appendChild(el('div', 'p-letterhead-name', value('clinic.name') || 'Clinic name not entered'));
        const place = [value('clinic.city'), [value('clinic.state'), value('clinic.zip')].filter(Boolean).join(' ')].filter(Boolean).join(', ');
        const lines = [[value('clinic.street'), place].filter(Boolean).join(', '),
            [value('clinic.phone') && 'Phone ' + value('clinic.phone'), value('clinic.fax') && 'Fax ' + value('clinic.fax'),
             value('clinic.email')].filter(Boolean).join('   \u00b7   ')];
        lines.filter(Boolean).forEach(function (line) { head.appendChild(el('div', '', line)); });
        return head;
    };

    function patientLine(get) {
        const last = get('patient.lastName'), first = get('patient.firstName');
        const name = [typeof last === 'string' ? last : '', typeof first === 'string' ? first : '']
            .filter(function (s) { return s !== ''; }).join(', ');
        const dob = get('patient.dob');
        return 'Patient: ' + (name || '(no name)') + '   \u00b7   Date of birth: '
            + (typeof dob === 'string' && dob ? K.dates.toUs(dob) : '(not entered)');
    }

    // Packs a print job into sheets. `forms` holds, for each form, its units in
    // order: { height, keepWithNext, newPage, blocks, keep, head, tail }. Units flow
    // down the sheets; one with `blocks` (their heights) that does not fit in the
    // room left splits between them, each part taking `head` and `tail` besides its
    // blocks; a block whose `keep` is true (a heading) stays with the block after it.
    // Every form starts a sheet; a `newPage` unit starts one; a `keepWithNext` unit
    // goes with the start of the next. Returns the sheets, each a list of parts
    // { form, unit } or, for part of a split unit, { form, unit, from, to } (blocks
    // from..to-1), with the sheet's form index as `form`; or null when something does
    // not fit on a sheet of `capacity` even on its own.
    function paginate(forms, capacity) {
        const sheets = [];
        let sheet = null;
        let used = 0;
        function newSheet(form) {
            sheet = [];
            sheet.form = form;
            sheets.push(sheet);
            used = 0;
        }
        function splittable(unit) {
            return Array.isArray(unit.blocks) && unit.blocks.length > 1;
        }
        // The blocks from `from` on that fit in `room`, ended where no heading is left
        // without what it leads; `from` when not even one fits.
        function reach(unit, from, room) {
            let height = unit.head + unit.tail;
            let to = from;
            while (to < unit.blocks.length && height + unit.blocks[to] <= room)
                height += unit.blocks[to++];
            let kept = to;
            while (kept > from && kept < unit.blocks.length && unit.keep && unit.keep[kept - 1])
                --kept;
            return kept > from ? kept : to;
        }
        // The least of a unit that must share the sheet with the unit before it.
        function opening(unit) {
            if (!splittable(unit) || unit.height <= capacity)
                return unit.height;
            const to = reach(unit, 0, capacity);
            return unit.head + unit.tail + sum(unit.blocks.slice(0, Math.max(to, 1)));
        }
        for (let f = 0; f < forms.length; ++f) {
            newSheet(f);
            const units = forms[f];
            for (let u = 0; u < units.length; ++u) {
                const unit = units[u];
                if (unit.newPage && sheet.length)
                    newSheet(f);
                const next = units[u + 1];
                if (unit.keepWithNext && next && !next.newPage && sheet.length) {
                    const together = unit.height + opening(next);
                    if (together <= capacity && used + together > capacity)
                        newSheet(f);
                }
                if (used + unit.height <= capacity) {
                    sheet.push({ form: f, unit: u });
                    used += unit.height;
                    continue;
                }
                if (!splittable(unit)) {
                    if (unit.height > capacity)
                        return null;
                    newSheet(f);
                    sheet.push({ form: f, unit: u });
                    used = unit.height;
                    continue;
                }
                let from = 0;
                while (from < unit.blocks.length) {
                    const to = reach(unit, from, capacity - used);
                    if (to === from) {
                        if (!sheet.length)
                            return null; // one block is taller than a sheet
                        newSheet(f);
                        continue;
                    }
                    const height = unit.head + unit.tail + sum(unit.blocks.slice(from, to));
                    sheet.push(from === 0 && to === unit.blocks.length ? { form: f, unit: u }
                        : { form: f, unit: u, from: from, to: to });
                    used += height;
                    from = to;
                    if (from < unit.blocks.length)
                        newSheet(f);
                }
            }
        }
        return sheets;
    }

    // Characters beyond which a typed text is sure to be taller than a sheet.
    const LONG_TEXT = 16384;

    function isBreak(c) {
        return c === ' ' || c === '\n' || c === '\t' || c === '\r';
    }

    // Where to cut a long text so that its first piece fits: the longest start of it
    // that `fits(n)` accepts (a measure that, once false, stays false as n grows),
    // ended after its last space or line break so that no word is cut. Only a word
    // with no room for it is cut between characters, never inside a surrogate pair.
    // Returns the whole length when all of it fits, 0 when nothing does.
    // The search gallops from a short start, so that a text of any length costs
    // measures of about the length that fits, never of the whole text.
    function cutText(text, fits) {
        let lo = 0;
        let hi = Math.min(text.length, 256);
        while (fits(hi)) {
            if (hi === text.length)
                return hi;
            lo = hi;
            hi = Math.min(text.length, hi * 2);
        }
        while (hi - lo > 1) {
            const mid = Math.floor((lo + hi) / 2);
            if (fits(mid))
                lo = mid;
            else
                hi = mid;
        }
        for (let b = lo; b > 0; --b) {
            if (isBreak(text[b - 1]))
                return b;
        }
        const high = lo > 0 ? text.charCodeAt(lo - 1) : 0;
        const low = text.charCodeAt(lo);
        if (high >= 0xd800 && high <= 0xdbff && low >= 0xdc00 && low <= 0xdfff)
            return lo - 1;
        return lo;
    }

    // The line at the foot of every printed page: the patient, the form and its page
    // number, and, while the record holds the page's test data, that it is not real.
    function footer(ctx, code, page, who) {
        const foot = el('div', 'p-footer');
        if (ctx.testData)
            foot.appendChild(el('div', 'p-test-data', 'TEST DATA: not a medical record'));
        const line = el('div', 'p-footer-line');
        line.appendChild(el('span', '', who || patientLine(ctx.get)));
        line.appendChild(el('span', '', 'Printed ' + K.dates.toUs(K.dates.today())));
        if (page)
            line.appendChild(el('span', 'p-page-number', (code ? code + '   \u00b7   ' : '') + page));
        foot.appendChild(line);
        return foot;
    }

    // The layout without sheets: the content flows over as many pages as it takes,
    // under a footer that Chromium repeats on every page, without page numbers.
    function buildFlow(target, laid, ctx) {
        target.classList.add('p-flow');
        target.appendChild(footer(ctx, '', ''));
        // Chromium repeats a table's head and foot on every printed page: the empty
        // cells keep the page's content clear of the fixed footer.
        const table = el('table', 'p-page');
        const thead = el('thead');
        const headRow = el('tr');
        headRow.appendChild(el('td', 'p-page-head'));
        thead.appendChild(headRow);
        const tfoot = el('tfoot');
        const footRow = el('tr');
        footRow.appendChild(el('td', 'p-page-foot'));
        tfoot.appendChild(footRow);
        const tbody = el('tbody');
        const bodyRow = el('tr');
        const body = el('td', 'p-page-body');
        bodyRow.appendChild(body);
        tbody.appendChild(bodyRow);
        table.appendChild(thead);
        table.appendChild(tbody);
        table.appendChild(tfoot);
        target.appendChild(table);
        laid.forEach(function (form) { body.appendChild(form.article); });
    }

    function top(node) {
        return node.getBoundingClientRect().top;
    }

    // Where a node's margin box ends.
    function end(node) {
        return node.getBoundingClientRect().bottom + (parseFloat(getComputedStyle(node).marginBottom) || 0);
    }

    // The units of a laid-out form, measured in CSS pixels. A unit's height runs from
    // its top to the top of the next, so margins between them are counted once.
    function measure(form) {
        const units = [];
        const sections = form.sections;
        const formEnd = end(sections.length ? sections[sections.length - 1].el : form.head[form.head.length - 1]);
        if (form.head.length) {
            units.push({ nodes: form.head, keepWithNext: true,
                height: (sections.length ? top(sections[0].el) : formEnd) - top(form.head[0]) });
        }
        sections.forEach(function (section, i) {
            const start = top(section.el);
            const stop = i + 1 < sections.length ? top(sections[i + 1].el) : formEnd;
            const unit = { section: section, height: stop - start, blocks: [], keep: [], head: 0, tail: 0 };
            const blocks = section.blocks;
            if (blocks.length) {
                unit.head = top(blocks[0]) - start;
                blocks.forEach(function (block, b) {
                    unit.blocks.push((b + 1 < blocks.length ? top(blocks[b + 1]) : end(block)) - top(block));
                    unit.keep.push(leads(block));
                });
                unit.tail = stop - end(blocks[blocks.length - 1]);
            }
            units.push(unit);
        });
        return units;
    }

    // A heading, or a note before what it speaks of, stays with the block after it.
    function leads(block) {
        return block.classList.contains('p-heading') || block.classList.contains('p-subheading')
            || block.classList.contains('p-note');
    }

    // A section's blocks from..to-1 in a section of their own; later parts repeat
    // the title.
    function sectionPart(section, from, to) {
        const part = el('section', section.className);
        if (from === 0)
            section.lead.forEach(function (node) { part.appendChild(node); });
        else
            part.appendChild(el('h2', '', section.title + ' (continued)'));
        section.blocks.slice(from, to).forEach(function (node) { part.appendChild(node); });
        return part;
    }

    function sum(numbers) {
        return numbers.reduce(function (a, b) { return a + b; }, 0);
    }

    // How tall a block is where it stands, counted as measure() counts it.
    function blockHeight(block) {
        const next = block.nextElementSibling;
        return (next ? top(next) : end(block)) - top(block);
    }

    // The one range the measures use. The page keeps every range it has made up to date
    // through each change to the page until the range is collected, so that a range per
    // piece of a long text makes each change cost more than the last.
    let range = null;
    function textRange() {
        if (!range)
            range = document.createRange();
        return range;
    }

    // How much of `text` the value can show with the row within `limit`, its height
    // counted as `height(row)`; leaves that much in the value. The text is laid out
    // once in a window a little longer than the last piece (`hint`), and
    // the cut is found from where its characters fall, with no layout per guess;
    // only when a word had to be cut and the result does not hold up is the window
    // measured guess by guess.
    function fitText(row, value, text, limit, height, hint) {
        let reach = Math.min(text.length, Math.max(2048, Math.ceil(1.25 * hint)));
        for (;;) {
            value.textContent = text.slice(0, reach);
            const over = height(row) - limit;
            if (over <= 0) {
                if (reach === text.length)
                    return reach;
                reach = Math.min(text.length, 2 * reach);
                continue;
            }
            const shown = text.slice(0, reach);
            const node = value.firstChild;
            const range = textRange();
            range.selectNodeContents(value);
            const bound = range.getBoundingClientRect().bottom - over;
            let n = cutText(shown, function (length) {
                if (length === 0)
                    return true;
                range.setStart(node, length - 1);
                range.setEnd(node, length);
                return range.getBoundingClientRect().bottom <= bound;
            });
            value.textContent = shown.slice(0, n);
            // A cut after a space or line break leaves the lines before it as they
            // were measured; only a word cut between characters may wrap otherwise.
            if ((n === 0 || !isBreak(shown[n - 1])) && height(row) > limit) {
                n = cutText(shown, function (length) {
                    value.textContent = shown.slice(0, length);
                    return height(row) <= limit;
                });
                value.textContent = shown.slice(0, n);
            }
            return n;
        }
    }

    // Gives each of a row's values, one after the other, as much of its text as keeps
    // the row within `limit`. Returns how much of each text it took.
    function fill(row, values, texts, limit, height, hint) {
        values.forEach(function (value) { value.textContent = ''; });
        return values.map(function (value, i) {
            return fitText(row, value, texts[i], limit, height, hint);
        });
    }

    // Splits a row made tall by its typed texts: the row keeps the first piece of
    // each text, as much as fits within `first` (or within `limit` when nothing
    // does), and rows after it carry on with the rest under the field's label and
    // "(continued)", each within `limit`. The pieces of a text join up to the text.
    // Returns the rows, with their heights as measured as `heights` (as blocks) and
    // `boxes` (their own), or null, with the row as it was, when it cannot be split.
    //
    // The pieces are measured one at a time in a probe of the row's width whose
    // layout is contained, so that each measure costs the piece, not the form: the
    // time grows with the length of the text, not with its square. A value shown
    // shortened for measuring (`shortened`) gets its whole text back, in pieces.
    function splitRow(row, first, limit, shortened) {
        if (!row.classList.contains('p-row'))
            return null;
        const values = Array.prototype.filter.call(row.querySelectorAll('.p-value'),
            function (value) { return value.textContent !== ''; });
        if (!values.length)
            return null;
        const texts = values.map(function (value) {
            const text = shortened.has(value) ? shortened.get(value) : value.textContent;
            shortened.delete(value);
            return text;
        });
        // What the margins between the row and the block after it add to its height.
        const margins = blockHeight(row) - (end(row) - top(row));
        const place = row.nextSibling;
        const parent = row.parentNode;
        const probe = el('div', 'p-probe');
        probe.style.width = row.getBoundingClientRect().width + 'px';
        parent.appendChild(probe);
        function height(part) {
            return end(part) - top(part) + margins;
        }
        // The row goes back with its first piece; the rows after it stay out of the
        // page until the sheets are made (see attachParts).
        function done(result) {
            parent.removeChild(probe);
            parent.insertBefore(row, place);
            return result;
        }
        const parts = [row];
        parts.heights = [];
        parts.boxes = [];
        function measured(part) {
            parts.heights.push(height(part));
            parts.boxes.push(part.getBoundingClientRect().height);
        }
        function undo() {
            parts.splice(1);
            values.forEach(function (value, i) { value.textContent = texts[i]; });
            return done(null);
        }
        probe.appendChild(row);
        let taken = fill(row, values, texts, first, height, 0);
        if (!sum(taken) && first < limit)
            taken = fill(row, values, texts, limit, height, 0);
        if (!sum(taken))
            return undo();
        measured(row);
        const rest = texts.map(function (text, i) { return text.slice(taken[i]); });
        while (rest.some(Boolean)) {
            const more = el('div', 'p-row');
            const carried = [];
            const moreValues = [];
            values.forEach(function (value, i) {
                if (!rest[i])
                    return;
                const field = value.parentNode;
                const label = field.querySelector('.p-label');
                const cell = el('div', field.className);
                cell.appendChild(el('div', 'p-label', (label ? label.textContent : '') + ' (continued)'));
                moreValues.push(cell.appendChild(el('div', value.className)));
                more.appendChild(cell);
                carried.push(i);
            });
            probe.textContent = '';
            probe.appendChild(more);
            parts.push(more);
            taken = fill(more, moreValues, carried.map(function (i) { return rest[i]; }), limit, height, sum(taken));
            if (!sum(taken))
                return undo();
            measured(more);
            carried.forEach(function (i, k) { rest[i] = rest[i].slice(taken[k]); });
        }
        probe.textContent = '';
        return done(parts);
    }

    // Puts the rows split off a long text back in the page after the rows before them.
    // Until then they are laid out only in the probe and on their sheets: laid out
    // among the forms being measured they would cost another layout of the whole text
    // at the next measure.
    function attachParts(form) {
        form.sections.forEach(function (section) {
            section.blocks.forEach(function (block, b) {
                if (b > 0 && !block.parentNode)
                    section.blocks[b - 1].after(block);
            });
        });
    }

    // The room left on the sheet where block b of a form's unit u would start.
    function roomBefore(units, u, b, capacity) {
        const unit = units[u];
        const blocks = unit.blocks.slice(0, b);
        const job = [units.slice(0, u).concat([{ newPage: unit.newPage, head: unit.head, tail: unit.tail,
            blocks: blocks, height: unit.head + sum(blocks) + unit.tail }])];
        const sheets = paginate(job, capacity);
        if (!sheets)
            return 0;
        return capacity - sum(sheets[sheets.length - 1].map(function (part) {
            const placed = job[0][part.unit];
            return part.from === undefined ? placed.height
                : placed.head + placed.tail + sum(placed.blocks.slice(part.from, part.to));
        }));
    }

    // A block taller than a sheet can hold cannot be packed. When it is a row whose
    // height comes from typed text (a long note), it is split into parts that each
    // fit, the first one in the room left where it starts.
    function splitLongTexts(form, units, capacity, shortened, sizes) {
        for (let u = 0; u < units.length; ++u) {
            for (let b = 0; units[u].section && b < units[u].blocks.length; ++b) {
                const unit = units[u];
                const limit = capacity - unit.head - unit.tail;
                if (unit.blocks[b] <= limit)
                    continue;
                // A pixel short of the room, so that rounding never tips a part over.
                const parts = splitRow(unit.section.blocks[b],
                    Math.min(roomBefore(units, u, b, capacity), limit) - 1, limit - 1, shortened);
                if (!parts)
                    continue;
                // The pieces' heights come from the probe: measuring the form again would
                // lay out the whole text once more.
                Array.prototype.splice.apply(unit.section.blocks, [b, 1].concat(parts));
                parts.forEach(function (part, i) { sizes.set(part, parts.boxes[i]); });
                unit.height += sum(parts.heights) - unit.blocks[b];
                Array.prototype.splice.apply(unit.blocks, [b, 1].concat(parts.heights));
                Array.prototype.splice.apply(unit.keep, [b, 1].concat(parts.map(function () { return false; })));
                b += parts.length - 1;
            }
        }
        return units;
    }

    // Lays the measured forms out on sheets of the height the stylesheet gives,
    // each with its footer and page number. Returns false, leaving `target` as it
    // was, when the content cannot be packed without cutting something.
    function buildSheets(target, laid, ctx) {
        const probe = el('div', 'p-sheet');
        const probeBody = el('div', 'p-sheet-body');
        probe.appendChild(probeBody);
        probe.appendChild(footer(ctx, 'MCSA-5875', 'Page 999 of 999'));
        target.appendChild(probe);
        const capacity = probeBody.getBoundingClientRect().height;
        target.removeChild(probe);

        const measuring = el('div', 'p-measure');
        target.appendChild(measuring);
        laid.forEach(function (form) { measuring.appendChild(form.article); });
        // A text far taller than a sheet is measured shortened, still taller than a
        // sheet, so that the whole of it is laid out only in its pieces; any that is
        // not split gets its whole text back, and its form is measured again.
        const shortened = new Map();
        // The rows split off long texts, with their heights as the probe measured them.
        const sizes = new Map();
        if (capacity > 0) {
            Array.prototype.forEach.call(measuring.querySelectorAll('.p-value'), function (value) {
                const text = value.textContent;
                if (text.length > LONG_TEXT) {
                    shortened.set(value, text);
                    value.textContent = text.slice(0, LONG_TEXT);
                }
            });
        }
        const units = laid.map(function (form) {
            if (!(capacity > 0))
                return measure(form);
            const split = splitLongTexts(form, measure(form), capacity, shortened, sizes);
            let whole = false;
            shortened.forEach(function (text, value) {
                if (form.article.contains(value)) {
                    value.textContent = text;
                    shortened.delete(value);
                    whole = true;
                }
            });
            if (!whole)
                return split;
            attachParts(form);
            return measure(form);
        });
        target.removeChild(measuring);
        const sheets = capacity > 0 ? paginate(units, capacity) : null;
        if (!sheets)
            return false;

        // Pages are counted within each form.
        const total = [];
        const numbers = sheets.map(function (parts) {
            total[parts.form] = (total[parts.form] || 0) + 1;
            return total[parts.form];
        });
        const started = [];
        sheets.forEach(function (parts, i) {
            const sheet = el('div', 'p-sheet');
            const body = el('div', 'p-sheet-body');
            let article = null;
            parts.forEach(function (part) {
                if (!article) {
                    const form = laid[part.form];
                    article = started[part.form] ? el('article', 'p-form-more' + (form.printClass ? ' ' + form.printClass : ''))
                        : form.article;
                    article.textContent = '';
                    if (form.article.dataset.form)
                        article.dataset.form = form.article.dataset.form;
                    started[part.form] = true;
                    body.appendChild(article);
                }
                const unit = units[part.form][part.unit];
                if (unit.nodes)
                    unit.nodes.forEach(function (node) { article.appendChild(node); });
                else if (part.from === undefined)
                    article.appendChild(sectionPart(unit.section, 0, unit.section.blocks.length));
                else
                    article.appendChild(sectionPart(unit.section, part.from, part.to));
            });
            sheet.appendChild(body);
            sheet.appendChild(footer(ctx, laid[parts.form].code,
                'Page ' + numbers[i] + ' of ' + total[parts.form], laid[parts.form].who));
            target.appendChild(sheet);
        });
        // What the engine laid out must match what was measured: a sheet whose
        // content runs past its body would overlap the footer. The pieces of long
        // texts stand in at the heights the probe measured, unlaid: laying their text
        // out again here would double the work for a long text. The print copy lays
        // them out in full.
        sizes.forEach(function (height, row) {
            row.style.contentVisibility = 'auto';
            row.style.containIntrinsicSize = '0 ' + height + 'px';
        });
        const overflows = Array.prototype.some.call(target.querySelectorAll('.p-sheet-body'), function (body) {
            return body.scrollHeight > body.clientHeight + 1;
        });
        sizes.forEach(function (height, row) { row.removeAttribute('style'); });
        if (overflows) {
            target.textContent = '';
            return false;
        }
        return true;
    }

    // Lays out the given forms into `target`; returns the ids laid out. The layout is
    // measured off-screen at the printed width, then hidden again: only the print
    // media shows `target`.
    function build(target, record, formIds, ctx) {
        function layOut() {
            const printer = new Printer(record, ctx);
            const laid = [];
            formIds.forEach(function (id) {
                if (K.forms.get(id))
                    laid.push(printer.form(K.forms.get(id)));
            });
            if (!laid.length) {
                const article = el('article', 'p-form p-empty-job');
                article.appendChild(el('p', 'p-empty', 'This record has no forms to print.'));
                laid.push({ article: article, head: [article.firstChild], sections: [] });
            }
            return laid;
        }
        target.textContent = '';
        target.classList.remove('p-flow');
        target.classList.add('p-measuring');
        let laid = layOut();
        try {
            if (!buildSheets(target, laid, ctx)) {
                laid = layOut();
                buildFlow(target, laid, ctx);
            }
        } finally {
            target.classList.remove('p-measuring');
        }
        return laid.filter(function (form) { return form.article.dataset.form; })
            .map(function (form) { return form.article.dataset.form; });
    }

    K.print = { build: build, paginate: paginate, cutText: cutText, patientLine: patientLine };
})(typeof globalThis !== 'undefined' ? globalThis : this);
