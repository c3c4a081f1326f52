// Form registry. A form is a declarative definition: sections made of blocks
// (rows of fields, yes/no lists, tables, computed values, notes). Every field names
// the record path it is bound to ("patient.lastName", "mcsa-5875.determination"),
// so a field that appears on several forms is entered once. Validators are
// registered next to the forms they check.
(function (root) {
    'use strict';

    const FAMILIES = [
        { id: 'dot', label: 'DOT / FMCSA' },
        { id: 'osha', label: 'OSHA' },
        { id: 'fmla', label: 'FMLA' },
        { id: 'owcp', label: 'OWCP / FECA' },
        { id: 'clinic', label: 'Clinic' }
    ];

    // The order in which a packet prints; forms not named here print after these.
    const PACKET_ORDER = [
        'visit-face-sheet', 'work-status', 'ca-16', 'ca-17', 'ca-20', 'osha-301',
        'mcsa-5875', 'mcsa-5870', 'mcsa-5871', 'mcsa-5876',
        'respirator-questionnaire', 'plhcp-recommendation', 'drug-alcohol',
        'pre-placement', 'wh-380-e', 'wh-380-f'
    ];

    // Tags of shared data, as marked on the forms.
    const TAGS = {
        P: 'Patient', E: 'Employer / job', C: 'Clinic default', V: 'Examiner default',
        I: 'Injury or claim', X: 'This visit'
    };

    const TAG_OF_GROUP = { patient: 'P', employer: 'E', clinic: 'C', provider: 'V', 'case': 'I', visit: 'X' };

    const definitions = [];
    const validators = [];

    function register(definition) {
        if (!definition || !definition.id || get(definition.id))
            throw new Error('Form definition without a unique id');
        definitions.push(definition);
        return definition;
    }

    function get(id) {
        for (let i = 0; i < definitions.length; ++i) {
            if (definitions[i].id === id)
                return definitions[i];
        }
        return null;
    }

    function list() {
        return definitions.slice();
    }

    function byFamily(family) {
        return definitions.filter(function (d) { return d.family === family; });
    }

    function packetRank(id) {
        const i = PACKET_ORDER.indexOf(id);
        return i >= 0 ? i : PACKET_ORDER.length;
    }

    // Known forms among `ids`, in packet order.
    function inPacketOrder(ids) {
        return ids.filter(function (id) { return get(id); }).slice().sort(function (a, b) {
            return packetRank(a) - packetRank(b) || (a < b ? -1 : a > b ? 1 : 0);
        });
    }

    // The forms a reason for the visit brings into a record. A work injury adds the
    // OWCP pair only for a federal employee (FECA).
    const VISIT_REASONS = {
        dot: ['mcsa-5875', 'mcsa-5876'],
        injury: ['work-status', 'osha-301'],
        recheck: ['work-status'],
        fmla: ['wh-380-e'],
        'fmla-family': ['wh-380-f'],
        respirator: ['respirator-questionnaire', 'plhcp-recommendation'],
        drug: ['drug-alcohol'],
        preplacement: ['pre-placement'],
        periodic: ['pre-placement']
    };
    const FEDERAL_INJURY_FORMS = ['ca-16', 'ca-17'];

    function isFederalEmployer(record) {
        const employer = record.shared.employer || {};
        return (typeof employer.federalAgency === 'string' && employer.federalAgency.trim() !== '')
            || employer.fmlaRegime === 'title2';
    }

    function formsForReason(reason, record) {
        const own = Object.prototype.hasOwnProperty.call(VISIT_REASONS, reason) ? VISIT_REASONS[reason] : [];
        const federal = (reason === 'injury' || reason === 'recheck') && record && isFederalEmployer(record);
        return inPacketOrder(own.concat(federal ? FEDERAL_INJURY_FORMS : []));
    }

    // A new reason swaps the forms the old one brought for its own; forms ticked by
    // hand stay.
    function formsAfterReasonChange(forms, oldReason, newReason, record) {
        const old = formsForReason(oldReason, record).concat(oldReason === 'injury' || oldReason === 'recheck' ? FEDERAL_INJURY_FORMS : []);
        const kept = forms.filter(function (id) { return old.indexOf(id) < 0; });
        formsForReason(newReason, record).forEach(function (id) {
            if (kept.indexOf(id) < 0)
                kept.push(id);
        });
        return kept;
    }

    function defaultForms() {
        return inPacketOrder(definitions.filter(function (d) { return d.includedByDefault; })
            .map(function (d) { return d.id; }));
    }

    // Every field of a definition, in order, with its section.
    function fieldsOf(definition) {
        const out = [];
        definition.sections.forEach(function (section) {
            section.blocks.forEach(function (block) {
                if (block.row)
                    block.row.forEach(function (f) {
                        if (f.path)
                            out.push({ field: f, section: section });
                    });
                else if (block.type === 'choices')
                    block.items.forEach(function (item) {
                        out.push({ field: item, section: section });
                        if (item.commentPath)
                            out.push({ field: { path: item.commentPath, label: item.label + ' (comment)', type: 'text' }, section: section });
                    });
                else if (block.type === 'signature')
                    (block.fields || []).forEach(function (f) { out.push({ field: f, section: section }); });
                else if (block.type === 'table')
                    block.rows.forEach(function (row) {
                        row.cells.forEach(function (cell) {
                            if (cell)
                                out.push({ field: cell, section: section });
                        });
                    });
            });
        });
        return out;
    }

    function tagOf(field) {
        if (field.tag)
            return field.tag;
        return TAG_OF_GROUP[field.path.slice(0, field.path.indexOf('.'))] || '';
    }

    function registerValidator(validator) {
        validators.push(validator);
    }

    // Findings of every validator that checks a form of the record.
    function validate(record, context) {
        let findings = [];
        validators.forEach(function (v) {
            if (v.forms.some(function (id) { return record.forms.indexOf(id) >= 0; }))
                findings = findings.concat(v.validate(record, context));
        });
        return findings;
    }

    // Builders for form definitions: field(type, path, label, width, extra).
    function field(type, path, label, width, extra) {
        return Object.assign({ type: type, path: path, label: label, width: width || 3 }, extra || {});
    }
    function opts(pairs) {
        return pairs.map(function (p) { return { value: p[0], label: p[1] }; });
    }
    const STATES = ['', 'AL', 'AK', 'AZ', 'AR', 'CA', 'CO', 'CT', 'DE', 'DC', 'FL', 'GA', 'HI', 'ID', 'IL', 'IN', 'IA', 'KS',
            'KY', 'LA', 'ME', 'MD', 'MA', 'MI', 'MN', 'MS', 'MO', 'MT', 'NE', 'NV', 'NH', 'NJ', 'NM', 'NY', 'NC', 'ND', 'OH',
            'OK', 'OR', 'PA', 'RI', 'SC', 'SD', 'TN', 'TX', 'UT', 'VT', 'VA', 'WA', 'WV', 'WI', 'WY', 'AS', 'GU', 'MP', 'PR',
            'VI'].map(function (s) { return { value: s, label: s === '' ? '\u2014' : s }; });
    // A patient's address or driver's licence may be Canadian or Mexican.
    const STATES_PROVINCES = STATES.concat(['AB', 'BC', 'MB', 'NB', 'NL', 'NS', 'NT', 'NU', 'ON', 'PE', 'QC', 'SK', 'YT']
        .map(function (s) { return { value: s, label: s + ' (Canada)' }; }))
        .concat([{ value: 'MX', label: 'Mexico' }]);
    const builders = {
        field: field,
        opts: opts,
        text: field.bind(null, 'text'),
        date: field.bind(null, 'date'),
        time: field.bind(null, 'time'),
        number: field.bind(null, 'number'),
        area: field.bind(null, 'textarea'),
        box: field.bind(null, 'checkbox'),
        tel: field.bind(null, 'tel'),
        radio: function (path, label, options, width, extra) {
            return field('radio', path, label, width || 6, Object.assign({ options: options }, extra || {}));
        },
        select: function (path, label, options, width, extra) {
            return field('select', path, label, width || 3, Object.assign({ options: options }, extra || {}));
        },
        computed: function (label, width, compute) {
            return { type: 'computed', label: label, width: width, compute: compute };
        },
        YES_NO: opts([['yes', 'Yes'], ['no', 'No']]),
        // The usual work requirements of the CA-17, items a to t; `limit` is the unit of
        // the activity's one extra measure (weight, temperature range, noise level).
        ACTIVITIES: [
            ['a', 'Lifting/carrying', 'lb max.'], ['b', 'Sitting'], ['c', 'Standing'], ['d', 'Walking'],
            ['e', 'Climbing'], ['f', 'Kneeling'], ['g', 'Bending/stooping'], ['h', 'Twisting'],
            ['i', 'Pulling/pushing'], ['j', 'Simple grasping'], ['k', 'Fine manipulation (includes keyboarding)'],
            ['l', 'Reaching above shoulder'], ['m', 'Driving a vehicle'], ['n', 'Operating machinery'],
            ['o', 'Temperature extremes', '\u00b0F'], ['p', 'High humidity'], ['q', 'Chemicals, solvents, etc.'],
            ['r', 'Fumes/dust'], ['s', 'Noise', 'dBA'], ['t', 'Other']
        ].map(function (a) { return { key: a[0], label: a[1], limit: a[2] || '' }; }),
        STATES: STATES,
        STATES_PROVINCES: STATES_PROVINCES
    };

    // A signature line on paper, labelled as on the agency's form. The record keeps
    // whether and when it was signed (`signedPath`, `datePath`) for the rules; the
    // date, when known, prints on the date line.
    // `extra.names` lists paths of the signer's name, printed under the line; several
    // signers on one line are `{ type: 'signature', signers: [...], fields }`.
    builders.signature = function (label, signedPath, datePath, extra) {
        const e = extra || {};
        const fields = [];
        if (signedPath)
            fields.push(field('checkbox', signedPath, e.signedLabel || 'Signed', 4));
        if (datePath)
            fields.push(field('date', datePath, e.dateFieldLabel || 'Date signed', 4));
        return { type: 'signature', label: label, dateLabel: e.dateLabel || 'Date', datePath: datePath || '',
                 namePaths: e.names || [], fields: fields };
    };

    // The a-to-t activity grid: hours per day and the activity's limit, under
    // `<group>.<prefix><KEY>Hours` and `...Limit`.
    builders.activityTable = function (caption, group, prefix) {
        return {
            type: 'table', caption: caption, columns: ['Hours per day', 'Limit'],
            rows: builders.ACTIVITIES.map(function (a) {
                const key = group + '.' + prefix + a.key.toUpperCase();
                return {
                    label: a.key + '. ' + a.label,
                    cells: [field('number', key + 'Hours', a.label + ', hours per day', 0, { unit: 'h' }),
                            a.limit ? field('text', key + 'Limit', a.label + ', ' + a.limit, 0, { unit: a.limit }) : null]
                };
            })
        };
    };

    // The forms each usual recipient gets. The confidential forms are in no set: they
    // print for one recipient only when ticked on purpose. The employer's set holds
    // no form that carries a diagnosis (its work status note leaves it out).
    const CONFIDENTIAL = ['respirator-questionnaire', 'drug-alcohol'];
    const RECIPIENT_SETS = [
        { id: 'employer', label: 'Employer copy', forms: ['work-status', 'osha-301', 'mcsa-5876', 'plhcp-recommendation'] },
        { id: 'agency', label: 'Agency copies', forms: ['ca-16', 'ca-17', 'ca-20', 'wh-380-e', 'wh-380-f'] },
        { id: 'chart', label: 'Chart copy', forms: PACKET_ORDER.filter(function (id) { return CONFIDENTIAL.indexOf(id) < 0; }) }
    ];

    // The forms of `ids` (the record's) that the set `setId` holds, in packet order.
    function recipientForms(setId, ids) {
        const set = RECIPIENT_SETS.filter(function (r) { return r.id === setId; })[0];
        return set ? inPacketOrder(ids.filter(function (id) { return set.forms.indexOf(id) >= 0; })) : [];
    }

    const api = {
        FAMILIES: FAMILIES,
        CONFIDENTIAL: CONFIDENTIAL,
        RECIPIENT_SETS: RECIPIENT_SETS,
        recipientForms: recipientForms,
        builders: builders,
        PACKET_ORDER: PACKET_ORDER,
        TAGS: TAGS,
        register: register,
        get: get,
        list: list,
        byFamily: byFamily,
        inPacketOrder: inPacketOrder,
        defaultForms: defaultForms,
        VISIT_REASONS: VISIT_REASONS,
        formsForReason: formsForReason,
        formsAfterReasonChange: formsAfterReasonChange,
        fieldsOf: fieldsOf,
        tagOf: tagOf,
        registerValidator: registerValidator,
        validate: validate
    };
    root.Kestrova = root.Kestrova || {};
    root.Kestrova.forms = api;
    if (typeof module === 'object' && module.exports)
        module.exports = api;
})(typeof globalThis !== 'undefined' ? globalThis : this);
