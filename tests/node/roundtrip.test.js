// Whatever the page saves must open again: the checked text reads back byte for byte,
// and a record that would not read back is refused before anything is written.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const model = require(path.join(__dirname, '../../html/js/record.js'));

const MiB = 1024 * 1024;

function recordWith(values) {
    const record = model.emptyRecord(['visit-face', 'work-status']);
    for (const [where, value] of Object.entries(values))
        model.setValue(record, where, value);
    return record;
}

test('records the page can produce read back exactly', () => {
    const cases = [
        ['a pasted referral letter of 70,000 characters', { 'visit.notes': 'Referral letter. '.repeat(4118) }],
        ['a field of 1 MiB of mixed script', { 'case.history': 'Ren\u00e9e \u4e2d\u6587 \ud83d\ude00 \u2028 <b>x</b> '.repeat(MiB / 32) }],
        ['control characters, NUL, CR and a lone surrogate', { 'patient.lastName': 'a\u0000b\r\nc\td\ud800e"\\' }],
        ['several long fields', { 'visit.notes': 'n'.repeat(MiB), 'case.findings': 'f'.repeat(MiB), 'mcsa-5875.comments': 'c'.repeat(MiB) }],
        ['a record near the 32 MiB file limit', { 'visit.notes': 'x'.repeat(31 * MiB) }]
    ];
    for (const [name, values] of cases) {
        const text = model.serializeCheckedRecord(recordWith(values));
        const again = model.parseRecord(text);
        assert.ok(again.ok, name + ': ' + again.error);
        for (const [where, value] of Object.entries(values))
            assert.equal(model.getValue(again.record, where), value, name);
        assert.equal(model.serializeRecord(again.record), text, name);
    }
});

test('a record that would not read back is refused before saving', () => {
    const badName = recordWith({ 'patient.lastName': 'x' });
    model.setValue(badName, 'patient.has space', 'x');
    assert.throws(() => model.serializeCheckedRecord(badName), /unexpected name/);

    const tooManyForms = recordWith({});
    for (let i = 0; i < 250; ++i)
        tooManyForms.forms.push('form-' + i);
    assert.throws(() => model.serializeCheckedRecord(tooManyForms), /list of forms/);
});
