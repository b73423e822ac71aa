-- The result database: what the inspection engine's database writer stores, product by
-- product, and what the client's SQL model reads back.
--
-- Nine tables: one row per product, one per stored defect, the numeric measurements and
-- class ids of defects and products, and the descriptions of measurements and classes.
-- The system itself never creates, alters or drops a table and never deletes a row;
-- scripts/create-result-database.sh runs this file. Running it again changes nothing.
--
-- Times are UTC wall clock (timestamp without time zone, milliseconds): the writer
-- writes UTC literals into a session set to UTC, and the reader takes what it reads as
-- UTC. A product is identified by its start time; its defects and measurements carry
-- that time as product_id. No foreign keys: rows are only ever added, always under a
-- product row that the writer has stored first, and the checks would only slow the
-- batches down. The indexes serve the reader's lookups (the defects of a product by a
-- range of index, a product's measurements and classes).
--
-- Measurement values are double precision: they hold the integers and the four-decimal
-- values the writer sends, and NaN and infinities, which a measurement may be.

BEGIN;

CREATE TABLE IF NOT EXISTS product (
    start_time timestamp(3) without time zone PRIMARY KEY,
    stop_time timestamp(3) without time zone,
    code text,
    length double precision,
    width double precision
);

CREATE TABLE IF NOT EXISTS defect (
    product_id timestamp(3) without time zone NOT NULL,
    index integer NOT NULL,
    detect_time timestamp(3) without time zone,
    source integer,
    x double precision,
    y double precision,
    width double precision,
    length double precision
);
CREATE INDEX IF NOT EXISTS defect_product_index ON defect (product_id, index);

CREATE TABLE IF NOT EXISTS defect_measurement (
    product_id timestamp(3) without time zone NOT NULL,
    defect_index integer NOT NULL,
    value double precision,
    measurement_info_id integer NOT NULL
);
CREATE INDEX IF NOT EXISTS defect_measurement_defect ON defect_measurement (product_id, defect_index);

CREATE TABLE IF NOT EXISTS defect_class_defect (
    product_id timestamp(3) without time zone NOT NULL,
    defect_index integer NOT NULL,
    defect_class_id integer NOT NULL
);
CREATE INDEX IF NOT EXISTS defect_class_defect_defect ON defect_class_defect (product_id, defect_index);

CREATE TABLE IF NOT EXISTS product_measurement (
    product_id timestamp(3) without time zone NOT NULL,
    value double precision,
    measurement_info_id integer NOT NULL
);
CREATE INDEX IF NOT EXISTS product_measurement_product ON product_measurement (product_id);

CREATE TABLE IF NOT EXISTS product_class_product (
    product_id timestamp(3) without time zone NOT NULL,
    product_class_id integer NOT NULL
);
CREATE INDEX IF NOT EXISTS product_class_product_product ON product_class_product (product_id);

CREATE TABLE IF NOT EXISTS measurement_info (
    id integer PRIMARY KEY,
    name text NOT NULL,
    unit text NOT NULL
);

CREATE TABLE IF NOT EXISTS defect_class (
    id integer PRIMARY KEY,
    name text,
    color integer,
    outputs integer
);

CREATE TABLE IF NOT EXISTS product_class (
    id integer PRIMARY KEY,
    name text,
    color integer,
    outputs integer
);

COMMIT;
